// The caller side of Docwright: a recognised picture becomes a page command
// (on the line, or through an .ini hand-over file when the line is long), page
// outputs are joined into one document, and a PDF is re-saved into a readable
// copy with its password handed over in a private file.
#pragma once

#include <string>
#include <vector>

#include "ocrclient/PubData.h"
#include "workflow/DocwrightLauncher.h"
#include "workflow/OutputFile.h"

// What a page command needs of the main window.
class IWordPageHost {
 public:
  virtual ~IWordPageHost() = default;
  // The general-text recognition (CPubData::GetText_BD); 0 on success.
  virtual int GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) = 0;
  // CPubData::GetPic_Width_Height; false when the size cannot be read.
  virtual bool GetPic_Width_Height(std::wstring& picture, int& width, int& height) = 0;
  // The blocks of a successful recognition: the window keeps them as its
  // working block list (and as the single-image or capture list for modes 0
  // and 2) and, outside page mode, shows the text (WM_SHOW_RESULT_TEXT, sent).
  virtual void OnBlocksRecognised(int mode, bool pageMode, const std::vector<tagScShape>& blocks) = 0;
};

// The name Docwright writes for a doc or docx output: "PB_" (keep layout) or
// "BJ_" (editable) before the file name.
std::wstring WordOutputName(const std::wstring& outputPath, bool keepLayout);

// Whether a recognition found no text where its result needs some, logged for the
// picture: a picture without text gives no output (an empty one would stand for a
// result), while a blank page of a PDF is a page all the same.
bool RecognisedNoText(const std::vector<tagScShape>& blocks, bool pageMode, const std::wstring& picture);

struct WordPageRequest {
  std::wstring picture;
  std::wstring outputPath;  // the page output; Docwright writes PB_/BJ_ + its name
  bool pageMode = false;    // a page of a PDF range: the .ini goes beside the output
  int mode = -1;            // the caller's OCR mode, -1 for a batch
  bool keepLayout = false;  // the layout preference: true "PB", false "BJ"
};

// What became of a page command, for telling the user why it failed.
struct WordPageOutcome {
  int recognitionCode = 0;                         // the recognition's code (0 answered)
  bool textFound = false;                          // the service found at least one block
  OutputFailure outputFailure = OutputFailure::None;  // the output folder refused a file
  bool writerNotStarted = false;                   // Docwright could not be started
};

// A page's file as a join reads it: the text page, or the document of one layout.
enum class PageFileLayout { Plain, KeepLayout, Editable };
struct PageFileForm {
  std::wstring extension;  // ".txt", ".doc", ".docx"
  PageFileLayout layout;
};

class CWordWriter {
 public:
  explicit CWordWriter(std::wstring docwrightPath) : launcher_(std::move(docwrightPath)) {}

  // Recognise the picture and start the page command (CreatWord_SendText).
  // False when the picture is empty, the recognition failed, no block was
  // found outside page mode (nothing is shown or started: no text is no
  // document), the output folder refuses files (nothing is started), or the
  // command could not be handed to Docwright. outcome, when given, says which.
  bool CreatWord_SendText(const WordPageRequest& request, IWordPageHost& host, WordPageOutcome* outcome = nullptr);
  // The part after the recognition: builds the lines and starts Docwright.
  // pictureWidth 0 when unknown. A page of a PDF without a block is a blank
  // page, written empty and no failure; any other picture without one writes
  // nothing and fails. outcome, when given, hears of a Docwright that did not start.
  bool SendBlocks(const std::vector<tagScShape>& blocks, int pictureWidth, const WordPageRequest& request,
                  WordPageOutcome* outcome = nullptr);

  // A whole document: base + "_3.txt" joins the text pages, then AddWord
  // writes base + "_1.docx" and base + "_2.docx". True when all was written.
  bool AllPagePdf2Word(const std::wstring& base, const std::wstring& prefix, int first, int last);
  // A page range or a merged batch into outputPath: the text pages joined for
  // type 1001, AddWordPB/AddWordBJ for the others. True when all was written.
  bool Select_PagePdf2Word(const std::wstring& outputPath, const std::wstring& prefix, int first, int last,
                           int outputType, bool keepLayout);
  // pdfOutSave; the password (may be empty) travels in a private hand-over
  // file that Docwright deletes. Returns Docwright's exit code,
  // kDocwrightNotStarted, or kDocwrightNotAsked when the command could not be
  // put to it (a path the line cannot carry, a hand-over file not written).
  int ResavePdf(const std::wstring& source, const std::wstring& target, const std::wstring& password);

  CDocwrightLauncher& Launcher() { return launcher_; }

 private:
  CDocwrightLauncher launcher_;
};

// Appends the bytes of prefix + i (three digits) + ".txt" for i = first + 1 to
// last to a new file at output, skipping missing pages. False when the output
// cannot be written (nothing is left at output then).
bool JoinTextPages(const std::wstring& output, const std::wstring& prefix, int first, int last);

// Moves the files of the given pages, in each form, to joined + 1, 2, ...:
// Docwright joins a run of page numbers and waits for each one missing, so
// pictures or pages that failed must leave no gap. False when one cannot be moved.
bool RenumberPageFiles(const std::wstring& prefix, const std::vector<int>& pageNumbers, const std::wstring& joined,
                       const std::vector<PageFileForm>& forms);
