// "pdfOutSave": re-saving a PDF with MuPDF into a copy that opens and renders.
//
// The password never travels on the command line, where every process can read
// it. The third argument is either the word ZROCR (no password) or "@" followed
// by the path of a hand-over file: a regular file (not a link) owned by the
// user, readable by nobody else (no group or other permission bits), at most
// 1024 bytes, holding the password's UTF-8 bytes exactly (no terminator, no line
// break, no byte-order mark). Docwright deletes the hand-over file as soon as it
// has opened it, whether or not it accepts it. An encrypted source stays
// encrypted in the copy, so the password is written nowhere.
#pragma once

#include <optional>
#include <string>

namespace docwright {

inline constexpr char kNoPasswordWord[] = "ZROCR";
inline constexpr char kPasswordFileMark = '@';

enum class ResaveOutcome {
  Saved,
  Encrypted,   // a password is needed and none was accepted: the marker file is left
  Unreadable,  // the source is no PDF MuPDF can open
  NotWritten,  // the copy could not be written
};

// Reads the hand-over file named by a "@path" argument and deletes it. Nothing,
// with a reason, when the file is missing or not private to the user.
std::optional<std::string> TakePasswordFromHandOver(const std::string& path, std::string& error);

// The sign that a source could not be re-saved because of its encryption: the
// target with its last four characters (".pdf") replaced by ".ini".
std::string EncryptedMarkerPath(const std::string& target);

ResaveOutcome ResavePdf(const std::string& source, const std::string& target, const std::string* password,
                        std::string& error);

}  // namespace docwright
