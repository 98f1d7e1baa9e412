#include "ThunarActions.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "CommandQuoting.h"
#include "EntryFiles.h"
#include "XmlOutline.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUniqueId = "zrocrmenu64";
constexpr const char* kEmptyActions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
// Thunar's file kinds; an action lists the kinds it applies to as empty elements.
constexpr const char* kFileKinds[] = {"audio-files", "image-files", "other-files", "text-files", "video-files"};

std::string XmlText(const std::string& text) {
  std::string escaped;
  for (char character : text) {
    switch (character) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += character;
    }
  }
  return escaped;
}

// Our action's lines, each ended as the file ends its lines.
std::string OurAction(const MenuEntry& entry, const std::string& lineEnd) {
  std::ostringstream text;
  auto line = [&](const char* name, const std::string& value) {
    text << "    <" << name << ">" << XmlText(value) << "</" << name << ">" << lineEnd;
  };
  text << "<action>" << lineEnd;
  line("icon", entry.iconPath);
  line("name", entry.title);
  line("unique-id", kUniqueId);
  // Thunar puts the quoted paths in place of %F and splits the line as a shell would.
  line("command", ShellWord(entry.hostPath) + " --invoke %F");
  line("description", entry.title);
  line("patterns", "*");
  text << "    <directories/>" << lineEnd;
  // Thunar's patterns cannot exclude names with an extension: where the extension
  // wants only those, folders alone get the item.
  if (!entry.withoutExtensionOnly)
    for (const char* kind : kFileKinds) text << "    <" << kind << "/>" << lineEnd;
  text << "  </action>";
  return text.str();
}

// The file's own line end: CRLF when its first line ends so.
std::string LineEnd(const std::string& text) {
  const size_t newline = text.find('\n');
  return newline != std::string::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

std::optional<XmlOutline> OutlineActions(const std::string& actions) {
  std::optional<XmlOutline> outline = OutlineXml(actions);
  if (!outline || outline->rootName != "actions") return std::nullopt;
  return outline;
}

bool IsOurs(const XmlChild& child) {
  auto id = child.texts.find("unique-id");
  if (child.name != "action" || id == child.texts.end()) return false;
  const std::string& text = id->second;
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string::npos && text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first) == kUniqueId;
}

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

// An action on lines of its own is taken with its indentation and line end, so that
// the lines around it stay as they were; one sharing a line is taken alone.
std::pair<size_t, size_t> Lines(const std::string& text, size_t begin, size_t end) {
  size_t lineStart = begin;
  while (lineStart > 0 && IsBlank(text[lineStart - 1])) --lineStart;
  size_t lineEnd = end;
  while (lineEnd < text.size() && (IsBlank(text[lineEnd]) || text[lineEnd] == '\r')) ++lineEnd;
  if ((lineStart > 0 && text[lineStart - 1] != '\n') || (lineEnd < text.size() && text[lineEnd] != '\n'))
    return {begin, end};
  return {lineStart, lineEnd < text.size() ? lineEnd + 1 : lineEnd};
}

// The system's file that Thunar reads when the user has none.
std::optional<fs::path> SystemActionsFile() {
  const char* folders = std::getenv("XDG_CONFIG_DIRS");
  std::istringstream list(folders && *folders ? folders : "/etc/xdg");
  std::error_code error;
  for (std::string folder; std::getline(list, folder, ':');) {
    const fs::path file = fs::path(folder) / "Thunar/uca.xml";
    if (!folder.empty() && folder.front() == '/' && fs::is_regular_file(file, error)) return file;
  }
  return std::nullopt;
}

}  // namespace

std::string ThunarActionsFile(const UserFolders& folders) {
  return (fs::path(folders.config) / "Thunar/uca.xml").string();
}

std::optional<std::string> ThunarActionsNow(const UserFolders& folders, std::string* error) {
  std::error_code missing;
  std::optional<fs::path> file = fs::path(ThunarActionsFile(folders));
  if (!fs::exists(*file, missing)) file = SystemActionsFile();
  if (!file) return std::string();
  std::optional<std::string> actions = ReadEntryFile(file->string());
  if (!actions) {
    *error = "cannot read " + file->string();
    return std::nullopt;
  }
  if (!actions->empty() && !OutlineActions(*actions)) {
    *error = file->string() + " cannot be read as Thunar's actions";
    return std::nullopt;
  }
  return actions;
}

std::optional<std::string> WithoutThunarAction(const std::string& actions) {
  if (actions.empty()) return actions;
  std::optional<XmlOutline> outline = OutlineActions(actions);
  if (!outline) return std::nullopt;
  std::string text = actions;
  for (auto child = outline->children.rbegin(); child != outline->children.rend(); ++child) {
    if (!IsOurs(*child)) continue;
    const auto [begin, end] = Lines(text, child->begin, child->end);
    text.erase(begin, end - begin);
  }
  return text;
}

std::optional<std::string> WithThunarAction(const std::string& actions, const MenuEntry& entry) {
  std::optional<std::string> text = WithoutThunarAction(actions.empty() ? kEmptyActions : actions);
  if (!text) return std::nullopt;
  const std::optional<XmlOutline> outline = OutlineActions(*text);
  if (!outline) return std::nullopt;
  const std::string lineEnd = LineEnd(*text);
  const std::string action = OurAction(entry, lineEnd);
  if (outline->rootEmpty) {
    std::string start = text->substr(outline->rootBegin, outline->rootTagEnd - 2 - outline->rootBegin);
    while (!start.empty() && (IsBlank(start.back()) || start.back() == '/')) start.pop_back();
    text->replace(outline->rootBegin, outline->rootTagEnd - outline->rootBegin,
                  start + ">" + lineEnd + "  " + action + lineEnd + "</actions>");
    return text;
  }
  // On a line of its own before the end tag, indented as Thunar's own file is.
  size_t at = outline->rootClose;
  while (at > 0 && IsBlank((*text)[at - 1])) --at;
  if (at > 0 && (*text)[at - 1] == '\n')
    text->insert(at, "  " + action + lineEnd);
  else
    text->insert(outline->rootClose, action);
  return text;
}
