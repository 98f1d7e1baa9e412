/*
 * Supplies the tests with temp folders, child processes and PDFs made to order. The PDF writers
 * turn lines into page descriptions, put them in helper files and have mutool build the document
 * through RunProgram. CountPdfPages goes the other way and reads a result back with MuPDF
 * directly. Failures while preparing a folder, a pipe or a PDF throw std::runtime_error, which
 * ends the test that asked for it.
 */
#include "PdfFixtures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern "C" {
#include <mupdf/fitz.h>
}

#include "platform/codepage.h"

extern char** environ;

namespace testing_support {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zrocr-test-XXXXXX";
  // mkdtemp writes the unique name over the six X characters, so it needs the string's own
  // writable buffer. A TMPDIR that is set but empty counts as not set.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ProcessResult RunProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> environmentText;
  for (char** entry = environ; *entry; ++entry) environmentText.emplace_back(*entry);
  for (const auto& [name, value] : environment) environmentText.push_back(name + "=" + value);
  // The pointer lists borrow the text of the strings. environmentText must therefore be complete
  // before the second loop, as a later push_back could move its strings.
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const std::string& entry : environmentText) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both output streams go into the one pipe, so the result holds them in the order they were
  // written.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read loop below would never see the end of the
  // output.
  close(pipeEnds[1]);
  ProcessResult result;
  if (spawned != 0) {
    close(pipeEnds[0]);
    // exitCode keeps its -1, and the text says which program could not be started.
    result.output = "cannot start " + arguments[0];
    return result;
  }
  char buffer[4096];
  // Reading comes before waitpid: a child with more output than the pipe holds would block, and
  // waiting for it first would never end.
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and leaves the -1 in place.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

namespace {

// posix_spawn does not search PATH, hence the full path. The exception carries mutool's own
// output.
void RunMutool(const std::vector<std::string>& arguments) {
  std::vector<std::string> line = {"/usr/bin/mutool"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  ProcessResult result = RunProgram(line);
  if (result.exitCode != 0) throw std::runtime_error("mutool failed: " + result.output);
}

// mutool create takes one content file for each page, in page order. They are written beside the
// PDF and removed afterwards, so a test that lists the folder sees the PDF alone.
void CreatePdf(const std::string& path, const std::vector<std::string>& pageContents) {
  std::vector<std::string> arguments = {"create", "-o", path};
  for (size_t i = 0; i < pageContents.size(); ++i) {
    std::string pageFile = path + ".page" + std::to_string(i + 1) + ".txt";
    WriteFileBytes(pageFile, pageContents[i]);
    arguments.push_back(pageFile);
  }
  RunMutool(arguments);
  for (size_t i = 0; i < pageContents.size(); ++i) std::filesystem::remove(path + ".page" + std::to_string(i + 1) + ".txt");
}

// The %% lines are directions to mutool for page size and font; the rest is PDF page content. A
// line is placed between parentheses as it stands, so it should hold no parenthesis or backslash.
// An empty line leaves a page with a size and no text.
std::vector<std::string> PagesOfLines(const std::vector<std::string>& lines) {
  std::vector<std::string> contents;
  for (const std::string& line : lines)
    contents.push_back(line.empty() ? "%%MediaBox 0 0 595 842\n"
                                    : "%%MediaBox 0 0 595 842\n%%Font Helv Helvetica\nBT /Helv 24 Tf 72 700 Td (" +
                                          line + ") Tj ET\n");
  return contents;
}

}  // namespace

void WriteTextPdf(const std::string& path, int pages) {
  std::vector<std::string> lines;
  for (int i = 1; i <= pages; ++i) lines.push_back("page " + std::to_string(i));
  WritePdfOfLines(path, lines);
}

void WritePdfOfLines(const std::string& path, const std::vector<std::string>& lines) {
  CreatePdf(path, PagesOfLines(lines));
}

// Builds an open PDF first and encrypts it into the final path. The owner password differs from
// the user password: "pw" gives "pw-owner".
void WriteEncryptedPdf(const std::string& path, int pages, const std::string& userPassword) {
  std::string plain = path + ".plain.pdf";
  WriteTextPdf(plain, pages);
  RunMutool({"clean", "-E", "aes-256", "-U", userPassword, "-O", userPassword + "-owner", plain, path});
  std::filesystem::remove(plain);
}

void WriteZeroSizePagePdf(const std::string& path) {
  CreatePdf(path, {"%%MediaBox 0 0 0 842\n%%Font Helv Helvetica\nBT /Helv 24 Tf 72 700 Td (thin) Tj ET\n"});
}

void WriteGarbagePdf(const std::string& path) { WriteFileBytes(path, "%PDF-1.4\nthis is not a PDF at all\n"); }

int CountPdfPages(const std::string& path, const char* password) {
  fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!context) return -1;
  // Empty callbacks keep MuPDF's messages about broken files out of the test output.
  fz_set_warning_callback(context, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(context, [](void*, const char*) {}, nullptr);
  fz_document* document = nullptr;
  int count = -1;
  // fz_try is built on setjmp, so variables changed inside it and read after an error must be
  // marked with fz_var to keep their values.
  fz_var(document);
  fz_var(count);
  fz_try(context) {
    fz_register_document_handlers(context);
    document = fz_open_document(context, path.c_str());
    // A document that needs no password skips the check, so a password given for an open PDF does
    // no harm.
    bool locked = fz_needs_password(context, document) &&
                  !(password && fz_authenticate_password(context, document, password));
    count = locked ? 0 : fz_count_pages(context, document);
  }
  // Runs after success and failure alike. Dropping a null document, as after a failed open, does
  // nothing.
  fz_always(context) fz_drop_document(context, document);
  fz_catch(context) count = -1;
  fz_drop_context(context);
  return count;
}

std::wstring WideFromUtf8(const std::string& utf8) {
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  // A length of -1 makes the size include the closing null, which is cut off here: "abc" reports 4
  // and ends as 3 characters.
  wide.resize(static_cast<size_t>(size) - 1);
  return wide;
}

std::string AnsiFromUtf8(const std::string& utf8) {
  // Goes through wide text because each Windows call converts between wide text and one code page.
  std::wstring wide = WideFromUtf8(utf8);
  int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(size) - 1);
  return ansi;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Replaces an existing file. The folder must already exist, since a stream does not create one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
