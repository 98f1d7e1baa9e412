/*
 * Quotes text character by character for a POSIX shell, a key file or a desktop entry's Exec key.
 */
#include "CommandQuoting.h"

std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (char character : text) {
    // A quote closes the word, adds an escaped quote and opens the word again: a'b becomes
    // 'a'\''b'.
    if (character == '\'')
      word += "'\\''";
    else
      word += character;
  }
  return word + "'";
}

std::string KeyFileText(const std::string& text) {
  std::string escaped;
  for (char character : text) {
    switch (character) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += character;
    }
  }
  return escaped;
}

std::string DesktopExecWord(const std::string& text) {
  std::string quoted = "\"";
  for (char character : text) {
    if (character == '"' || character == '`' || character == '$' || character == '\\') quoted += '\\';
    quoted += character;
  }
  // Escaped twice, since the key file is decoded before the Exec rules apply: $ becomes \$, then
  // \\$.
  return KeyFileText(quoted + '"');
}
