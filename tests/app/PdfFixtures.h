// Test helpers shared by the renderer's and Docwright's tests: a private temp
// folder, running a program as a real process, and PDFs made with mutool.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A folder of its own under $TMPDIR or /tmp, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct ProcessResult {
  int exitCode = -1;   // -1 when the process did not end normally
  std::string output;  // stdout and stderr together
};

// Runs a program with an argument vector (argv[0] is the program's path) and
// extra environment entries, and waits for it.
ProcessResult RunProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// A PDF of A4 pages, page i holding the line "page i", made with mutool create.
void WriteTextPdf(const std::string& path, int pages);
// A PDF of A4 pages, each holding its line; an empty line makes a blank page.
void WritePdfOfLines(const std::string& path, const std::vector<std::string>& lines);
// The same PDF with a user password (AES-256), made with mutool clean.
void WriteEncryptedPdf(const std::string& path, int pages, const std::string& userPassword);
// A PDF whose only page has a media box of width 0.
void WriteZeroSizePagePdf(const std::string& path);
// Bytes that are no PDF, under a .pdf name.
void WriteGarbagePdf(const std::string& path);

// The page count of a PDF read with MuPDF: 0 when it needs a password that was
// not given or not accepted, -1 when it cannot be opened.
int CountPdfPages(const std::string& path, const char* password = nullptr);

// Paths as the renderer takes them: wide text, and narrow text in the ANSI code page.
std::wstring WideFromUtf8(const std::string& utf8);
std::string AnsiFromUtf8(const std::string& utf8);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
