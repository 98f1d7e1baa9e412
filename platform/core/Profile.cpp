#include "platform/profile.h"
#include "platform/profile_section.h"

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "PathText.h"
#include "StoreFile.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/partfile.h"
#include "platform/paths.h"

using namespace platform;

namespace {

// Ini files are settings: each write reaches the disk before it replaces the file.
constexpr PartFileOptions kStoreWrite{0644, true};

// One line of an ini file. Lines are kept as their original bytes, so that a
// rewrite changes only the lines it means to change, whatever else the file holds.
//
// A file's lines are kept as bytes and only the kind of each is worked out when it is
// read: names are decoded where a line is looked at, so a large file (a long history)
// costs its bytes, not a decoded copy of every line. A blank, tab, ";" or "=" byte is
// never part of a multibyte character of the ANSI code page (nor swallowed with a
// broken one), so finding them in the bytes finds them where the decoded text has
// them; "]" can be a second byte, so a header line is decoded whole.
struct IniLine {
  enum Kind { kOther, kSection, kEntry };
  std::string raw;  // without the line ending
  Kind kind = kOther;
};

struct IniDocument {
  std::vector<IniLine> lines;
  bool crlf = true;
  bool endsWithNewline = true;
};

bool IsBlank(wchar_t character) { return character == L' ' || character == L'\t'; }

std::wstring Trim(std::wstring_view text) {
  size_t start = 0, end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return std::wstring(text.substr(start, end - start));
}

wchar_t FoldCase(wchar_t character) {
  return (character >= L'A' && character <= L'Z') ? static_cast<wchar_t>(character + 32) : character;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string_view TrimBytes(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Decodes a name, without iconv when it is plain ASCII (keys mostly are).
std::wstring DecodeName(std::string_view bytes) {
  for (char byte : bytes)
    if (static_cast<unsigned char>(byte) >= 0x80) return AnsiToWide(bytes);
  return std::wstring(bytes.begin(), bytes.end());
}

// The section name of a header line ("[name]", trimmed); none for another line.
std::optional<std::wstring> HeaderName(std::string_view raw) {
  const std::string_view bytes = TrimBytes(raw);
  if (bytes.empty() || bytes.front() != '[') return std::nullopt;
  const std::wstring text = Trim(AnsiToWide(bytes));
  const size_t close = text.find(L']');
  if (close == std::wstring::npos) return std::nullopt;
  return Trim(std::wstring_view(text).substr(1, close - 1));
}

// The key and value bytes of an entry line, trimmed; none for another line.
std::optional<std::pair<std::string_view, std::string_view>> EntryParts(std::string_view raw) {
  const std::string_view text = TrimBytes(raw);
  if (text.empty() || text.front() == ';' || text.front() == '[') return std::nullopt;
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::make_pair(TrimBytes(text.substr(0, equals)), TrimBytes(text.substr(equals + 1)));
}

IniLine ParseLine(std::string raw) {
  IniLine line;
  line.kind = HeaderName(raw) ? IniLine::kSection : EntryParts(raw) ? IniLine::kEntry : IniLine::kOther;
  line.raw = std::move(raw);
  return line;
}

IniLine MakeLine(IniLine::Kind kind, const std::wstring& name, const std::wstring& value) {
  std::wstring text = kind == IniLine::kSection ? L"[" + name + L"]" : name + L"=" + value;
  return ParseLine(WideToAnsi(text));
}

// The lines of a file's content without their line ends, one after another, over the
// content's own bytes.
class LineScanner {
 public:
  explicit LineScanner(std::string_view content) : content_(content) {}
  bool Next(std::string_view& line) {
    if (start_ >= content_.size()) return false;
    const size_t end = content_.find('\n', start_);
    ended_ = end != std::string_view::npos;
    line = content_.substr(start_, ended_ ? end - start_ : std::string_view::npos);
    hadCr_ = ended_ && !line.empty() && line.back() == '\r';
    if (hadCr_) line.remove_suffix(1);
    start_ = ended_ ? end + 1 : content_.size();
    return true;
  }
  // Whether the line last given had a line end after it, and whether that was "\r\n".
  bool LineEnded() const { return ended_; }
  bool LineHadCr() const { return hadCr_; }

 private:
  std::string_view content_;
  size_t start_ = 0;
  bool ended_ = false, hadCr_ = false;
};

IniDocument ParseDocument(const std::string& content) {
  IniDocument document;
  bool sawLf = false, sawCrLf = false;
  LineScanner lines(content);
  for (std::string_view line; lines.Next(line);) {
    document.lines.push_back(ParseLine(std::string(line)));
    if (!lines.LineEnded()) {
      document.endsWithNewline = false;
      break;
    }
    sawLf = true;
    sawCrLf = sawCrLf || lines.LineHadCr();
  }
  document.crlf = sawCrLf || !sawLf;
  return document;
}

std::string Serialize(const IniDocument& document) {
  std::string content;
  const char* ending = document.crlf ? "\r\n" : "\n";
  for (size_t i = 0; i < document.lines.size(); ++i) {
    content += document.lines[i].raw;
    if (i + 1 < document.lines.size() || document.endsWithNewline) content += ending;
  }
  return content;
}

IniDocument ReadDocument(const std::string& path) {
  auto content = ReadWholeFile(path);
  return content ? ParseDocument(*content) : IniDocument{};
}

// Index range [header, end) of the first section of that name; header is npos
// when there is none. Entries before the first header belong to no section.
struct SectionRange {
  size_t header = std::string::npos;
  size_t end = 0;
};

SectionRange FindSection(const IniDocument& document, std::wstring_view section) {
  SectionRange range;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const IniLine& line = document.lines[i];
    if (line.kind != IniLine::kSection) continue;
    if (range.header != std::string::npos) {
      range.end = i;
      return range;
    }
    if (SameName(*HeaderName(line.raw), section)) range.header = i;
  }
  range.end = document.lines.size();
  return range;
}

std::optional<size_t> FindKey(const IniDocument& document, const SectionRange& range, std::wstring_view key) {
  if (range.header == std::string::npos) return std::nullopt;
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (document.lines[i].kind == IniLine::kEntry && SameName(DecodeName(EntryParts(document.lines[i].raw)->first), key))
      return i;
  return std::nullopt;
}

// A value written in matching quotes reads without them, as on Windows.
std::wstring Unquote(const std::wstring& value) {
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// ---- Writing ----

// Reads, changes and rewrites the file under its locks. The change returns false
// when it left the document as it was, and then nothing is written.
template <typename Change>
BOOL UpdateDocument(const std::wstring& fileName, Change change) {
  if (fileName.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = NativePath(fileName);
  FileWriteLock lock(path);
  if (!lock.Held()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  IniDocument document = ReadDocument(path);
  if (!change(document)) return TRUE;
  return WriteWholeFile(path, Serialize(document), kStoreWrite) ? TRUE : FALSE;
}

size_t EndOfEntries(const IniDocument& document, const SectionRange& range) {
  size_t end = range.end;
  while (end > range.header + 1 && document.lines[end - 1].kind == IniLine::kOther &&
         TrimBytes(document.lines[end - 1].raw).empty())
    --end;
  return end;
}

SectionRange AddSection(IniDocument& document, const std::wstring& section) {
  document.lines.push_back(MakeLine(IniLine::kSection, section, L""));
  document.endsWithNewline = true;
  return SectionRange{document.lines.size() - 1, document.lines.size()};
}

// Text that would not read back as written: a line break starts a new line (and
// could make up sections and keys), "]" ends a section name, "=" ends a key.
bool CanBeWritten(const std::wstring& section, const std::wstring* key, const std::wstring* value) {
  auto hasBreak = [](const std::wstring& text) { return text.find_first_of(L"\r\n") != std::wstring::npos; };
  if (section.empty() || hasBreak(section) || section.find(L']') != std::wstring::npos) return false;
  if (key && (Trim(*key).empty() || hasBreak(*key) || key->find(L'=') != std::wstring::npos)) return false;
  return !value || !hasBreak(*value);
}

bool ValueStands(const std::wstring& fileName, std::wstring_view section, std::wstring_view key,
                 const std::wstring& value);

BOOL WriteString(const std::wstring& fileName, const std::wstring& section, const std::wstring* key,
                 const std::wstring* value) {
  if (!CanBeWritten(section, key, value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A value that already stands is not written again, where it could be: a probe
  // written at every start then reads the file once instead of rewriting all of it.
  if (key && value && ValueStands(fileName, section, Trim(*key), *value) && FolderTakesFiles(NativePath(fileName)))
    return TRUE;
  return UpdateDocument(fileName, [&](IniDocument& document) {
    SectionRange range = FindSection(document, section);
    if (!key) {
      if (range.header == std::string::npos) return false;
      document.lines.erase(document.lines.begin() + range.header, document.lines.begin() + range.end);
      return true;
    }
    if (range.header == std::string::npos) {
      if (!value) return false;
      range = AddSection(document, section);
    }
    auto found = FindKey(document, range, *key);
    if (!value) {
      if (!found) return false;
      document.lines.erase(document.lines.begin() + *found);
      return true;
    }
    IniLine line = MakeLine(IniLine::kEntry, Trim(*key), *value);
    if (found) {
      document.lines[*found] = std::move(line);
    } else {
      document.lines.insert(document.lines.begin() + EndOfEntries(document, range), std::move(line));
    }
    return true;
  });
}

BOOL WriteSection(const std::wstring& fileName, const std::wstring& section, const std::vector<std::wstring>& entries) {
  bool writable = CanBeWritten(section, nullptr, nullptr);
  for (const auto& entry : entries) writable = writable && CanBeWritten(section, nullptr, &entry);
  if (!writable) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return UpdateDocument(fileName, [&](IniDocument& document) {
    SectionRange range = FindSection(document, section);
    if (range.header == std::string::npos) range = AddSection(document, section);
    document.lines.erase(document.lines.begin() + range.header + 1, document.lines.begin() + range.end);
    std::vector<IniLine> lines;
    for (const auto& entry : entries) lines.push_back(ParseLine(WideToAnsi(entry)));
    document.lines.insert(document.lines.begin() + range.header + 1, lines.begin(), lines.end());
    return true;
  });
}

// ---- Reading ----
//
// Reads scan the file's bytes and decode only the lines they need: the section
// headers and the entries of the section asked for.

// Calls visit(key bytes, value bytes), both trimmed, for each entry of the first
// section of that name, in file order, until it returns false.
template <typename Visit>
void ScanSection(std::string_view content, std::wstring_view section, Visit visit) {
  LineScanner lines(content);
  std::string_view line;
  bool inside = false, found = false;
  while (lines.Next(line)) {
    const std::string_view text = TrimBytes(line);
    if (text.empty() || text.front() == ';') continue;
    if (text.front() == '[') {
      const auto name = HeaderName(line);
      if (!name) continue;
      if (found) return;
      inside = found = SameName(*name, section);
      continue;
    }
    if (!inside) continue;
    if (const auto parts = EntryParts(line))
      if (!visit(parts->first, parts->second)) return;
  }
}

std::vector<std::wstring> SectionNames(const IniDocument& document) {
  std::vector<std::wstring> names;
  for (const auto& line : document.lines)
    if (line.kind == IniLine::kSection) names.push_back(*HeaderName(line.raw));
  return names;
}

std::optional<std::string> ReadContent(const std::wstring& fileName) {
  if (fileName.empty()) return std::nullopt;
  return ReadWholeFile(NativePath(fileName));
}

std::vector<std::wstring> KeyNames(const std::wstring& fileName, std::wstring_view section) {
  std::vector<std::wstring> names;
  if (auto content = ReadContent(fileName))
    ScanSection(*content, section, [&](std::string_view key, std::string_view) {
      names.push_back(DecodeName(key));
      return true;
    });
  return names;
}

std::vector<std::wstring> SectionLines(const std::wstring& fileName, std::wstring_view section) {
  std::vector<std::wstring> lines;
  if (auto content = ReadContent(fileName))
    ScanSection(*content, section, [&](std::string_view key, std::string_view value) {
      lines.push_back(DecodeName(key) + L"=" + AnsiToWide(value));
      return true;
    });
  return lines;
}

std::optional<std::wstring> LookUpValue(const std::wstring& fileName, std::wstring_view section, std::wstring_view key) {
  std::optional<std::wstring> value;
  if (auto content = ReadContent(fileName))
    ScanSection(*content, section, [&](std::string_view name, std::string_view text) {
      if (!SameName(DecodeName(name), key)) return true;
      value = Unquote(AnsiToWide(text));
      return false;
    });
  return value;
}

// Whether the key's value reads back exactly as it would be written.
bool ValueStands(const std::wstring& fileName, std::wstring_view section, std::wstring_view key,
                 const std::wstring& value) {
  const std::string wanted = WideToAnsi(value);
  if (TrimBytes(wanted) != wanted) return false;
  bool stands = false;
  if (auto content = ReadContent(fileName))
    ScanSection(*content, section, [&](std::string_view name, std::string_view text) {
      if (!SameName(DecodeName(name), key)) return true;
      stands = text == wanted;
      return false;
    });
  return stands;
}

// Copies a list as null-separated strings ended by a second null. When it does not
// fit, the list is cut and still ends in two nulls, and the result is size - 2.
template <typename Char>
DWORD CopyList(const std::vector<std::basic_string<Char>>& items, Char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  DWORD used = 0;
  for (const auto& item : items) {
    if (used + item.size() + 1 > size - 1) {
      // Earlier items may have filled the buffer to size - 1: no room is left then.
      DWORD room = used < size - 2 ? size - 2 - used : 0;
      item.copy(buffer + used, room);
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    item.copy(buffer + used, item.size());
    used += static_cast<DWORD>(item.size());
    buffer[used++] = 0;
  }
  buffer[used] = 0;
  if (used == 0 && size > 1) buffer[1] = 0;
  return used;
}

std::vector<std::string> ToAnsi(const std::vector<std::wstring>& items) {
  std::vector<std::string> result;
  for (const auto& item : items) result.push_back(WideToAnsi(item));
  return result;
}

std::vector<std::wstring> SplitList(LPCWSTR text) {
  std::vector<std::wstring> items;
  if (!text) return items;
  while (*text) {
    items.emplace_back(text);
    text += items.back().size() + 1;
  }
  return items;
}

std::vector<std::wstring> SplitList(LPCSTR text) {
  std::vector<std::wstring> items;
  if (!text) return items;
  while (*text) {
    std::string item(text);
    items.push_back(AnsiToWide(item));
    text += item.size() + 1;
  }
  return items;
}

// The common road of both forms: what GetPrivateProfileString returns, as a list
// (names) or as one string (a value or the default).
struct ProfileResult {
  bool isList = false;
  std::vector<std::wstring> list;
  std::wstring text;
};

ProfileResult QueryString(const std::wstring* section, const std::wstring* key, const std::wstring* defaultText,
                          const std::wstring& fileName) {
  ProfileResult result;
  if (!section || !key) {
    result.isList = true;
    if (fileName.empty()) return result;
    result.list = section ? KeyNames(fileName, *section) : SectionNames(ReadDocument(NativePath(fileName)));
    return result;
  }
  auto value = LookUpValue(fileName, *section, *key);
  if (value) {
    result.text = *value;
  } else if (defaultText) {
    result.text = *defaultText;
    while (!result.text.empty() && IsBlank(result.text.back())) result.text.pop_back();
  }
  return result;
}

template <typename Char>
DWORD CopyResult(const ProfileResult& result, Char* buffer, DWORD size) {
  if constexpr (sizeof(Char) == 1) {
    if (result.isList) return CopyList(ToAnsi(result.list), buffer, size);
    return CopyTruncated<char>(WideToAnsi(result.text), buffer, size);
  } else {
    if (result.isList) return CopyList(result.list, buffer, size);
    return CopyTruncated<wchar_t>(result.text, buffer, size);
  }
}

template <typename Text>
std::optional<std::wstring> Optional(Text text) {
  if (!text) return std::nullopt;
  if constexpr (std::is_same_v<Text, LPCSTR>)
    return AnsiToWide(text);
  else
    return std::wstring(text);
}

template <typename Text>
UINT QueryInt(Text section, Text key, INT defaultValue, Text fileName) {
  if (!section || !key || !fileName) return static_cast<UINT>(defaultValue);
  auto value = LookUpValue(*Optional(fileName), *Optional(section), *Optional(key));
  return ProfileIntFromText(value.value_or(std::wstring()), defaultValue);
}

template <typename Text, typename Char>
DWORD QueryStringForm(Text section, Text key, Text defaultText, Char* returned, DWORD size, Text fileName) {
  auto sectionText = Optional(section), keyText = Optional(key), defaultValue = Optional(defaultText);
  ProfileResult result = QueryString(sectionText ? &*sectionText : nullptr, keyText ? &*keyText : nullptr,
                                     defaultValue ? &*defaultValue : nullptr, Optional(fileName).value_or(L""));
  if (!sectionText || !keyText) result.isList = true;
  return CopyResult(result, returned, size);
}

template <typename Text>
BOOL WriteStringForm(Text section, Text key, Text text, Text fileName) {
  if (!section && !key && !text) return TRUE;  // a request to flush a cache we do not have
  if (!section || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto keyText = Optional(key), valueText = Optional(text);
  return WriteString(*Optional(fileName), Trim(*Optional(section)), keyText ? &*keyText : nullptr,
                     valueText ? &*valueText : nullptr);
}

template <typename Text, typename Char>
DWORD QuerySectionForm(Text section, Char* returned, DWORD size, Text fileName) {
  ProfileResult result;
  result.isList = true;
  if (section && fileName) result.list = SectionLines(*Optional(fileName), *Optional(section));
  return CopyResult(result, returned, size);
}

template <typename Char, typename Text>
DWORD QuerySectionNamesForm(Char* returned, DWORD size, Text fileName) {
  ProfileResult result;
  result.isList = true;
  if (fileName) result.list = SectionNames(ReadDocument(NativePath(*Optional(fileName))));
  return CopyResult(result, returned, size);
}

template <typename Text>
BOOL WriteSectionForm(Text section, Text text, Text fileName) {
  if (!section || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!text) return WriteStringForm<Text>(section, nullptr, nullptr, fileName);
  return WriteSection(*Optional(fileName), Trim(*Optional(section)), SplitList(text));
}

}  // namespace

bool ForEachProfileSectionEntry(const std::wstring& section, const std::wstring& fileName, std::string& content,
                                const std::function<bool(std::string_view, std::string_view)>& visit) {
  auto read = ReadContent(fileName);
  if (!read) return false;
  content = std::move(*read);
  ScanSection(content, section, visit);
  return true;
}

UINT ProfileIntFromText(const std::wstring& value, INT defaultValue) {
  if (value.empty()) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) negative = value[i++] == L'-';
  int base = 10;
  if (i + 1 < value.size() && value[i] == L'0' && (value[i + 1] == L'x' || value[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  unsigned long long number = 0;
  for (; i < value.size(); ++i) {
    int digit;
    wchar_t character = value[i];
    if (character >= L'0' && character <= L'9')
      digit = character - L'0';
    else if (base == 16 && FoldCase(character) >= L'a' && FoldCase(character) <= L'f')
      digit = FoldCase(character) - L'a' + 10;
    else
      break;
    number = number * base + digit;
    if (number > 0xFFFFFFFFull) number = 0xFFFFFFFFull;  // saturate rather than wrap
  }
  UINT result = static_cast<UINT>(number);
  return negative ? static_cast<UINT>(0u - result) : result;
}

DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultText, LPWSTR returned, DWORD size,
                               LPCWSTR fileName) {
  return QueryStringForm(appName, keyName, defaultText, returned, size, fileName);
}
DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText, LPSTR returned, DWORD size,
                               LPCSTR fileName) {
  return QueryStringForm(appName, keyName, defaultText, returned, size, fileName);
}
UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName) {
  return QueryInt(appName, keyName, defaultValue, fileName);
}
UINT GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName) {
  return QueryInt(appName, keyName, defaultValue, fileName);
}
BOOL WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR text, LPCWSTR fileName) {
  return WriteStringForm(appName, keyName, text, fileName);
}
BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR text, LPCSTR fileName) {
  return WriteStringForm(appName, keyName, text, fileName);
}
DWORD GetPrivateProfileSectionW(LPCWSTR appName, LPWSTR returned, DWORD size, LPCWSTR fileName) {
  return QuerySectionForm(appName, returned, size, fileName);
}
DWORD GetPrivateProfileSectionA(LPCSTR appName, LPSTR returned, DWORD size, LPCSTR fileName) {
  return QuerySectionForm(appName, returned, size, fileName);
}
BOOL WritePrivateProfileSectionW(LPCWSTR appName, LPCWSTR text, LPCWSTR fileName) {
  return WriteSectionForm(appName, text, fileName);
}
BOOL WritePrivateProfileSectionA(LPCSTR appName, LPCSTR text, LPCSTR fileName) {
  return WriteSectionForm(appName, text, fileName);
}
DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName) {
  return QuerySectionNamesForm(returned, size, fileName);
}
DWORD GetPrivateProfileSectionNamesA(LPSTR returned, DWORD size, LPCSTR fileName) {
  return QuerySectionNamesForm(returned, size, fileName);
}
