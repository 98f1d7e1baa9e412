// Docwright: writes Word documents from the one-line commands ZROCR gives it.
// Exit codes: 0 done; 1 malformed command line; 2 an input cannot be read;
// 3 the output cannot be written; 4 the PDF needs a password that was not
// accepted (the marker file is left); 5 the join was written without some pages.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "DocxDocument.h"
#include "JoinPages.h"
#include "PdfResave.h"
#include "RtfDocument.h"
#include "TextCommand.h"
#include "TextCoding.h"
#include "platform/codepage.h"

namespace docwright {
namespace {

// Each command handler ends by returning one of these values, and main hands it on unchanged as
// the process exit status. The numeric order matters too: JoinBothLayouts keeps the larger of two
// codes, so renumbering changes which outcome it reports.
enum ExitCode : int {
  kDone = 0,
  kBadCommandLine = 1,
  kInputUnreadable = 2,
  kOutputNotWritten = 3,
  kPasswordNotAccepted = 4,
  kPagesMissing = 5,
};

// Compared with last minus first in ParseJoin, before any page is looked for.
constexpr int kLargestJoin = 100000;

using Arguments = std::vector<std::string>;  // the tokens after the command word

// Returns the code it was given, so a caller can print the reason on stderr and leave in a single
// return statement.
int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "Docwright: %s\n", why.c_str());
  return code;
}

// The format is chosen from the path as the command gave it, while the file is written under the
// name WordOutputName derives from that path and the layout. An unknown extension returns before
// any writer runs.
int WritePage(const TextCommand& command, Layout layout) {
  std::string path = WordOutputName(command.outputPath, layout);
  bool written = false;
  switch (FormatOfPath(command.outputPath)) {
    case DocumentFormat::Docx: written = WriteDocx(path, {DocxPageOf(command, layout)}); break;
    case DocumentFormat::Rtf: written = WriteRtf(path, {RtfPageOf(command, layout)}); break;
    case DocumentFormat::Unknown: return Fail(kBadCommandLine, "the output must end in .doc or .docx: " + path);
  }
  return written ? kDone : Fail(kOutputNotWritten, "cannot write " + path);
}

// Both the direct commands and the .ini route end here, so they share one parser and one set of
// error codes. The command word must already be gone from the arguments.
int TextCommandLine(const Arguments& arguments, Layout layout) {
  TextCommand command;
  std::string error;
  if (!ParseTextCommand(arguments, command, error)) return Fail(kBadCommandLine, error);
  return WritePage(command, layout);
}

// The .ini file holds the whole keep-layout line in the ANSI code page, also
// for the editable command: the command word decides the layout.
int TextHandOverFile(const Arguments& arguments, Layout layout) {
  if (arguments.size() != 1) return Fail(kBadCommandLine, "expected the path of one .ini file");
  // Binary mode keeps the bytes exactly as stored, with no line-end translation before the code
  // page conversion.
  std::ifstream in(Unquoted(arguments[0]), std::ios::binary);
  if (!in) return Fail(kInputUnreadable, "cannot read " + Unquoted(arguments[0]));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::optional<std::string> line = AnsiToUtf8Exact(bytes.str());
  if (!line) return Fail(kInputUnreadable, "the .ini file is not in the ANSI code page");
  Arguments tokens = SplitCommandLine(*line);
  // The emptiness test has to come first, because an empty file may give no token to index.
  if (tokens.empty() || (tokens[0] != "TextPB" && tokens[0] != "TextBJ"))
    return Fail(kBadCommandLine, "the .ini file does not hold a TextPB or TextBJ line");
  // TextCommandLine expects only what follows the command word. A TextPB line run through
  // TextBJ_ini therefore loses its TextPB here and is written as editable.
  tokens.erase(tokens.begin());
  return TextCommandLine(tokens, layout);
}

// "output prefix first last extension", shared by the three join commands.
bool ParseJoin(const Arguments& arguments, JoinRequest& request, std::string& error) {
  if (arguments.size() != 5) {
    error = "expected output, page prefix, first, last and extension";
    return false;
  }
  std::optional<int> first = ParseInt(arguments[2]);
  std::optional<int> last = ParseInt(arguments[3]);
  request.output = Unquoted(arguments[0]);
  request.prefix = Unquoted(arguments[1]);
  request.extension = arguments[4];
  // The subtraction is done in long long because a very negative last would overflow an int. With
  // first 5 and last 12 the difference is 7, which passes.
  if (!first || !last || *first < 0 || static_cast<long long>(*last) - *first > kLargestJoin) {
    error = "the page range must be two numbers, first at least 0, at most " + std::to_string(kLargestJoin) + " pages";
    return false;
  }
  if (FormatOfPath(request.extension) == DocumentFormat::Unknown || request.extension.front() != '.') {
    error = "the page extension must be .doc or .docx";
    return false;
  }
  request.first = *first;
  request.last = *last;
  return !request.output.empty();
}

// A failed write takes precedence over missing pages. Missing pages alone still leave a written
// output, so that case returns its code without a message from here.
int JoinResultCode(const JoinResult& result, const std::string& output) {
  if (!result.written) return Fail(kOutputNotWritten, "cannot write " + output);
  return result.pagesMissing > 0 ? kPagesMissing : kDone;
}

int JoinOneLayout(const Arguments& arguments, Layout layout) {
  JoinRequest request;
  std::string error;
  if (!ParseJoin(arguments, request, error)) return Fail(kBadCommandLine, error);
  request.layout = layout;
  // The deadline is a fixed point on the steady clock, so changes to the system time do not
  // lengthen or shorten the wait.
  auto deadline = std::chrono::steady_clock::now() + PageWaitFromEnvironment();
  return JoinResultCode(JoinPages(request, deadline), request.output);
}

// "AddWord base prefix first last .docx" joins both layouts: base + "_1" for
// keep layout, base + "_2" for editable.
int JoinBothLayouts(const Arguments& arguments) {
  JoinRequest request;
  std::string error;
  if (!ParseJoin(arguments, request, error)) return Fail(kBadCommandLine, error);
  // Copied because the loop overwrites request.output. With base "out" and extension ".docx" the
  // two results are "out_1.docx" and "out_2.docx".
  const std::string base = request.output;
  // Taken once for both joins: the second layout gets only the time the first has left, and the
  // total wait is not doubled.
  auto deadline = std::chrono::steady_clock::now() + PageWaitFromEnvironment();
  int worst = kDone;
  for (auto [layout, suffix] : {std::pair{Layout::KeepLayout, "_1"}, std::pair{Layout::Editable, "_2"}}) {
    request.layout = layout;
    request.output = base + suffix + request.extension;
    // Both layouts are tried even when the first fails. If one returns 0 and the other 5, the
    // command returns 5.
    worst = std::max(worst, JoinResultCode(JoinPages(request, deadline), request.output));
  }
  return worst;
}

int ResaveCommand(const Arguments& arguments) {
  if (arguments.size() != 3) return Fail(kBadCommandLine, "expected source, target and password argument");
  std::string source = Unquoted(arguments[0]);
  std::string target = Unquoted(arguments[1]);
  std::string passwordArgument = Unquoted(arguments[2]);
  std::optional<std::string> password;
  std::string error;
  // The mark is cut off and the rest is the hand-over file's path. The front() call relies on the
  // emptiness test before it; an empty argument falls through to the refusal below.
  if (!passwordArgument.empty() && passwordArgument.front() == kPasswordFileMark) {
    password = TakePasswordFromHandOver(passwordArgument.substr(1), error);
    if (!password) return Fail(kBadCommandLine, error);
  } else if (passwordArgument != kNoPasswordWord) {
    // Not echoed: it may be a password someone put on the line.
    return Fail(kBadCommandLine, "a password is taken only from a hand-over file (@path)");
  }
  // A null pointer stands for no password at all, which keeps that case distinct from an empty
  // password.
  ResaveOutcome outcome = ResavePdf(source, target, password ? &*password : nullptr, error);
  // Has to follow ResavePdf, which receives a pointer to this same string.
  if (password) std::fill(password->begin(), password->end(), '\0');
  switch (outcome) {
    case ResaveOutcome::Saved: return kDone;
    case ResaveOutcome::Encrypted: return Fail(kPasswordNotAccepted, error + ": " + source);
    case ResaveOutcome::Unreadable: return Fail(kInputUnreadable, "cannot open " + source + ": " + error);
    case ResaveOutcome::NotWritten: return Fail(kOutputNotWritten, "cannot write " + target + ": " + error);
  }
  // Reached only if the outcome matches none of the cases above; it gives every path a return
  // value.
  return kOutputNotWritten;
}

// The map is built on the first call and returned by reference, so the find and end calls in main
// work on the same object. Each bound entry fixes the layout, leaving the arguments as the only
// parameter.
const std::map<std::string, std::function<int(const Arguments&)>>& Commands() {
  using namespace std::placeholders;
  static const std::map<std::string, std::function<int(const Arguments&)>> commands = {
      {"TextPB", std::bind(TextCommandLine, _1, Layout::KeepLayout)},
      {"TextBJ", std::bind(TextCommandLine, _1, Layout::Editable)},
      {"TextPB_ini", std::bind(TextHandOverFile, _1, Layout::KeepLayout)},
      {"TextBJ_ini", std::bind(TextHandOverFile, _1, Layout::Editable)},
      {"AddWord", JoinBothLayouts},
      {"AddWordPB", std::bind(JoinOneLayout, _1, Layout::KeepLayout)},
      {"AddWordBJ", std::bind(JoinOneLayout, _1, Layout::Editable)},
      {"pdfOutSave", ResaveCommand},
  };
  return commands;
}

}  // namespace
}  // namespace docwright

int main(int argc, char** argv) {
  using namespace docwright;
  Arguments tokens = ArgumentsFromProcess(argc, argv);
  if (tokens.empty()) return Fail(kBadCommandLine, "no command");
  auto command = Commands().find(tokens[0]);
  if (command == Commands().end()) return Fail(kBadCommandLine, "unknown command " + tokens[0]);
  // The handler receives the tokens without the command word, so its argument counts and indexes
  // start after it.
  return command->second(Arguments(tokens.begin() + 1, tokens.end()));
}
