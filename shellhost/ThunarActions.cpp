#include "ThunarActions.h"

#include <tinyxml.h>

#include <filesystem>

#include "CommandQuoting.h"
#include "EntryFiles.h"

namespace {

constexpr const char* kUniqueId = "zrocrmenu64";
// Thunar's file kinds; an action lists the kinds it applies to as empty elements.
constexpr const char* kFileKinds[] = {"audio-files", "image-files", "other-files", "text-files", "video-files"};

void AddText(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* element = new TiXmlElement(name);
  element->LinkEndChild(new TiXmlText(text));
  parent->LinkEndChild(element);
}

bool IsOurs(const TiXmlElement* action) {
  const TiXmlElement* id = action->FirstChildElement("unique-id");
  return id && id->GetText() && std::string(id->GetText()) == kUniqueId;
}

void RemoveOurs(TiXmlElement* actions) {
  TiXmlElement* action = actions->FirstChildElement("action");
  while (action) {
    TiXmlElement* next = action->NextSiblingElement("action");
    if (IsOurs(action)) actions->RemoveChild(action);
    action = next;
  }
}

// The user's file, or a new one; false when it exists and cannot be read as Thunar's
// (it is then left as it is).
bool LoadActions(const std::string& ucaFile, TiXmlDocument* document, std::string* error) {
  if (!std::filesystem::exists(ucaFile) || std::filesystem::file_size(ucaFile) == 0) {
    document->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    document->LinkEndChild(new TiXmlElement("actions"));
    return true;
  }
  if (!document->LoadFile(ucaFile.c_str(), TIXML_ENCODING_UTF8) || !document->FirstChildElement("actions")) {
    if (error) *error = ucaFile + " cannot be read as Thunar's actions; it is left as it is";
    return false;
  }
  return true;
}

bool Save(const std::string& ucaFile, const TiXmlDocument& document) {
  TiXmlPrinter printer;
  printer.SetIndent("  ");
  document.Accept(&printer);
  return WriteEntryFile(ucaFile, printer.Str(), false);
}

}  // namespace

bool WriteThunarAction(const std::string& ucaFile, const MenuEntry& entry, std::string* error) {
  TiXmlDocument document;
  if (!LoadActions(ucaFile, &document, error)) return false;
  TiXmlElement* actions = document.FirstChildElement("actions");
  RemoveOurs(actions);

  auto* action = new TiXmlElement("action");
  AddText(action, "icon", entry.iconPath);
  AddText(action, "name", entry.title);
  AddText(action, "unique-id", kUniqueId);
  // Thunar puts the quoted paths in place of %F and splits the line as a shell would.
  AddText(action, "command", ShellWord(entry.hostPath) + " --invoke %F");
  AddText(action, "description", entry.title);
  AddText(action, "patterns", "*");
  action->LinkEndChild(new TiXmlElement("directories"));
  // Thunar's patterns cannot exclude names with an extension: where the extension
  // wants only those, folders alone get the item.
  if (!entry.withoutExtensionOnly)
    for (const char* kind : kFileKinds) action->LinkEndChild(new TiXmlElement(kind));
  actions->LinkEndChild(action);

  if (Save(ucaFile, document)) return true;
  *error = "cannot write " + ucaFile;
  return false;
}

void RemoveThunarAction(const std::string& ucaFile) {
  if (!std::filesystem::exists(ucaFile)) return;
  TiXmlDocument document;
  if (!LoadActions(ucaFile, &document, nullptr)) return;
  RemoveOurs(document.FirstChildElement("actions"));
  Save(ucaFile, document);
}
