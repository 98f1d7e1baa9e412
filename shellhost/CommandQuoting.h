// Quoting of the host's own path into the command each file manager runs, so that a
// program folder with spaces, quotes or Chinese in its name still names one program.
#pragma once

#include <string>

// One word for a POSIX shell (and GLib's shell-like parser): single quotes, with a
// single quote inside written as '\''.
std::string ShellWord(const std::string& text);

// A key-file string value: backslashes, newlines, tabs and carriage returns escaped.
std::string KeyFileText(const std::string& text);

// One argument of a desktop entry's Exec key, escaped again as a key-file string:
// double quotes around it and a backslash before ", `, $ and \.
std::string DesktopExecWord(const std::string& text);
