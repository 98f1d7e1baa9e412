// The file lists of the batch, card and PDF modes: adding (no duplicates, at
// most 50 pictures per picture list), removing, the PDF passwords, and the
// split of a path into folder and file name. The lists belong to the UI
// thread; the rows that show them are the main window's.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

inline constexpr size_t kPictureListLimit = 50;

// Everything before (folder true) or after (folder false) the last "\" or "/";
// "" for both parts when the path holds no separator.
std::wstring GetPathOrName(const std::wstring& path, bool folder);

enum class AddFileResult {
  Added,          // appended: the caller builds its row
  AlreadyListed,  // the exact path is in the list already: nothing added
  ListFull,       // a picture list holds 50 paths: the caller shows the list-full notice
  NotAListMode,   // the mode keeps no list
};

class CFileLists {
 public:
  // Modes 1 (batch), 3 (cards) and 4 (PDF) keep a list; for the others null.
  std::vector<std::wstring>* ListOfMode(int mode);
  const std::vector<std::wstring>* ListOfMode(int mode) const;
  size_t ListSize(int mode) const;

  AddFileResult AddFileNameToVec(int mode, const std::wstring& path);
  // Removes entry index of the mode's list (later entries move up); in the PDF
  // mode the path's password goes too. False for an index outside the list;
  // true and nothing changed for a mode without a list.
  bool DeleteFileNameToVec(int mode, int index);
  // Empties the mode's list. The PDF passwords stay, as after a list clean.
  void Clear(int mode);

  // Passwords live in memory only, for this run.
  void SetPdfPassword(const std::wstring& path, const std::wstring& password);
  // "" when none was entered.
  std::wstring PdfPassword(const std::wstring& path) const;

 private:
  std::vector<std::wstring> batchFiles_;
  std::vector<std::wstring> cardFiles_;
  std::vector<std::wstring> pdfFiles_;
  std::map<std::wstring, std::wstring> pdfPasswords_;
};
