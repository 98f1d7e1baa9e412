/*
 * Turns a layout, given as text or as a skin file name, into a tree of controls. Create loads and
 * parses it; for a Window root, ApplyWindow first hands fonts, defaults and window settings to the
 * manager, because Build looks those defaults up. Build makes one control, applies its attributes
 * and calls itself for the children, while an Include runs a second builder that inherits the file
 * chain and the depth. A failure ends the build: Fail records and prints the message, and a null
 * or false result travels up. The caller owns the returned control.
 */
#include "DuiLib/DialogBuilder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "AttributeSink.h"
#include "DuiLib/Button.h"
#include "DuiLib/Container.h"
#include "DuiLib/Countdown.h"
#include "DuiLib/Edit.h"
#include "DuiLib/Label.h"
#include "DuiLib/List.h"
#include "DuiLib/PaintManager.h"
#include "DuiLib/Progress.h"
#include "TextCodec.h"

namespace DuiLib {
namespace {

using Factory = std::function<CControlUI*()>;

// Built once, on first use. Tags are matched with their case, and each call of a factory returns a
// new control that the caller must own.
const std::map<std::wstring, Factory>& Factories() {
  static const std::map<std::wstring, Factory> factories = {
      {L"Control", [] { return new CControlUI; }},
      {L"Container", [] { return new CContainerUI; }},
      {L"VerticalLayout", [] { return new CVerticalLayoutUI; }},
      {L"HorizontalLayout", [] { return new CHorizontalLayoutUI; }},
      {L"TabLayout", [] { return new CTabLayoutUI; }},
      {L"Label", [] { return new CLabelUI; }},
      {L"Text", [] { return new CTextUI; }},
      {L"Button", [] { return new CButtonUI; }},
      {L"FadeButton", [] { return new CFadeButtonUI; }},
      {L"Option", [] { return new COptionUI; }},
      {L"Edit", [] { return new CEditUI; }},
      {L"RichEdit", [] { return new CRichEditUI; }},
      {L"Progress", [] { return new CProgressUI; }},
      {L"Slider", [] { return new CSliderUI; }},
      {L"List", [] { return new CListUI; }},
      {L"ListHeader", [] { return new CListHeaderUI; }},
      {L"ListHeaderItem", [] { return new CLabelUI; }},
      {L"ListContainerElement", [] { return new CListContainerElementUI; }},
      {L"Countdown", [] { return new CCountdownUI; }},
  };
  return factories;
}

// Attributes whose values are image strings; the builder checks their files.
bool IsImageAttribute(const std::wstring& name) {
  static const wchar_t* kNames[] = {L"bkimage",       L"normalimage",      L"hotimage",    L"pushedimage",
                                    L"disabledimage", L"focusedimage",     L"selectedimage", L"selectedhotimage",
                                    L"foreimage",     L"thumbimage",       L"thumbhotimage", L"thumbpushedimage"};
  for (const wchar_t* n : kNames)
    if (name == n) return true;
  return false;
}

// A null pointer, which TinyXML returns for an absent attribute, becomes an empty string.
CDuiString Wide(const char* text) { return CDuiString(Utf8ToWide(text ? text : "")); }

CDuiString Where(const TiXmlElement* element) {
  CDuiString where;
  const char* name = element->Attribute("name");
  where.Format(L"<%s%s%s%s> (line %d)", Wide(element->Value()).GetData(), name ? L" name=\"" : L"",
               name ? Wide(name).GetData() : L"", name ? L"\"" : L"", element->Row());
  return where;
}

// Layouts nest a dozen levels; far deeper is a broken or hostile skin, which would
// otherwise exhaust the stack in the parser or in the builder.
constexpr int kDeepestNesting = 128;

// How deep the elements of an XML text nest, found without parsing it.
int ElementNesting(const std::string& text) {
  // For <a><b/><c></c></a> the result is 2: a raises depth to 1, b closes itself and is not
  // counted, c raises it to 2, and the closing tags bring it back to 0.
  int depth = 0, deepest = 0;
  for (size_t i = text.find('<'); i != std::string::npos && i + 1 < text.size(); i = text.find('<', i + 1)) {
    char next = text[i + 1];
    if (text.compare(i, 4, "<!--") == 0) {
      // Tags inside a comment or a CDATA section are plain text, so the scan jumps to the end
      // marker. If there is none, i becomes npos.
      i = text.find("-->", i);
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = text.find("]]>", i);
    } else if (next == '/') {
      --depth;
    } else if (next != '!' && next != '?') {
      // A > inside a quoted attribute value, as in text="a > b", does not end the tag, so quotes
      // are tracked until the real end is found.
      char quote = 0;
      size_t end = i + 1;
      for (; end < text.size(); ++end) {
        char c = text[end];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      // A tag that never closes ends the count; the parser deals with such text afterwards.
      if (end >= text.size()) break;
      if (text[end - 1] != '/') deepest = std::max(deepest, ++depth);
      i = end;
    }
    // Needed before the loop steps on: npos + 1 wraps to 0, and the search would start again from
    // the beginning without end.
    if (i == std::string::npos) break;
  }
  return deepest;
}

// Skin file names compare as the archive finds them: without case, either separator.
std::wstring FileKey(const CDuiString& name) {
  // Turns \Skin\Main.XML into skin/main.xml, so that different spellings of one file give the same
  // key in the Include check.
  std::wstring key = name.str();
  for (wchar_t& c : key) c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(c));
  while (!key.empty() && key.front() == L'/') key.erase(0, 1);
  return key;
}

}  // namespace

// Returns false so that a bool function can fail in a single statement; functions that return a
// control call it and then return null. The file name is put in front only when the layout came
// from a file.
bool CDialogBuilder::Fail(const CDuiString& message) {
  m_sError = m_sFile.IsEmpty() ? message : m_sFile + L": " + message;
  std::fprintf(stderr, "skin layout error: %s\n", WideToUtf8(m_sError.str()).c_str());
  return false;
}

CControlUI* CDialogBuilder::Create(const wchar_t* xml, const wchar_t*, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  // Both are cleared so that a builder used again does not report the error or file of its
  // previous run.
  m_sError.Empty();
  m_sFile.Empty();
  if (!xml || !*xml) {
    Fail(L"no layout named");
    return nullptr;
  }
  std::string text;
  // Text that begins with < is the layout itself; anything else is looked up as a file in the
  // skin.
  if (xml[0] == L'<') {
    text = WideToUtf8(xml);
  } else {
    m_sFile = xml;
    std::vector<unsigned char> bytes;
    if (!CPaintManagerUI::GetResourceFile(xml, bytes)) {
      Fail(L"the skin has no such file");
      return nullptr;
    }
    text.assign(bytes.begin(), bytes.end());
    // A UTF-8 byte-order mark is allowed at the start of a layout.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  }
  // Must come before Parse, which would already recurse through the elements. The base depth
  // counts the levels above an Include: at base 100, a file nested 29 deep makes 129 and is
  // refused.
  if (m_baseDepth + ElementNesting(text) > kDeepestNesting) {
    Fail(L"controls nest deeper than " + CDuiString(std::to_wstring(kDeepestNesting)) + L" levels");
    return nullptr;
  }
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) {
    CDuiString message;
    message.Format(L"malformed XML at line %d, column %d: %s", document.ErrorRow(), document.ErrorCol(),
                   Wide(document.ErrorDesc()).GetData());
    Fail(message);
    return nullptr;
  }
  TiXmlElement* root = document.RootElement();
  // A text holding nothing but comments can parse without error and still have no root element.
  if (!root) {
    Fail(L"the layout is empty");
    return nullptr;
  }
  TiXmlElement* top = root;
  // Any other root is itself the control to build, and no window settings are applied.
  if (std::string(root->Value()) == "Window") {
    if (!ApplyWindow(root, manager)) return nullptr;
    top = nullptr;
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
      std::string tag = child->Value();
      // These tags are window data and not controls, so they do not count towards the single root.
      if (tag == "Font" || tag == "Default" || tag == "Image") continue;
      if (top) {
        Fail(L"a window holds one root control; found another at " + Where(child));
        return nullptr;
      }
      top = child;
    }
    if (!top) {
      Fail(L"the window has no control");
      return nullptr;
    }
  }
  CControlUI* control = Build(top, callback, manager, m_baseDepth);
  if (control && parent) control->SetManager(nullptr, parent, false);
  return control;
}

// Child elements are handled before the window's own attributes. Without a manager nothing is
// stored and the attributes are not examined, but a Default lacking its name or value still fails.
bool CDialogBuilder::ApplyWindow(TiXmlElement* window, CPaintManagerUI* manager) {
  for (TiXmlElement* child = window->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::string tag = child->Value();
    if (tag == "Font") {
      // QueryIntAttribute leaves its target alone when the attribute is absent or not a number, so
      // these starting values serve as the defaults.
      int id = -1, size = 12;
      child->QueryIntAttribute("id", &id);
      child->QueryIntAttribute("size", &size);
      // Only the exact text "true" switches a flag on; an absent attribute counts as off.
      auto flag = [&](const char* name) {
        const char* value = child->Attribute(name);
        return value && std::string(value) == "true";
      };
      if (manager)
        manager->AddFont(id, Wide(child->Attribute("name")), size, flag("bold"), flag("underline"), flag("italic"),
                         flag("default"));
    } else if (tag == "Default") {
      const char* name = child->Attribute("name");
      const char* value = child->Attribute("value");
      if (!name || !value) return Fail(L"a Default needs name and value: " + Where(child));
      if (manager) manager->AddDefaultAttributeList(Wide(name), Wide(value));
    }
  }
  if (!manager) return true;
  for (TiXmlAttribute* attribute = window->FirstAttribute(); attribute; attribute = attribute->Next()) {
    std::wstring name = Utf8ToWide(attribute->Name());
    CDuiString value = Wide(attribute->Value());
    RECT rc;
    int cx = 0, cy = 0;
    DWORD color = 0;
    bool ok = true;
    if (name == L"size" || name == L"mininfo" || name == L"maxinfo" || name == L"roundcorner") {
      // Both numbers are required: "800,600" reads 2 and passes, while "800" reads 1 and is
      // reported below.
      ok = swscanf(value, L"%d ,%d", &cx, &cy) == 2;
      if (ok && name == L"size") manager->SetInitSize(cx, cy);
      if (ok && name == L"mininfo") manager->SetMinInfo(cx, cy);
      if (ok && name == L"maxinfo") manager->SetMaxInfo(cx, cy);
      if (ok && name == L"roundcorner") manager->SetRoundCorner(cx, cy);
    } else if (name == L"caption" || name == L"sizebox") {
      ok = ParseRect(value, rc);
      if (ok && name == L"caption") manager->SetCaptionRect(rc);
      if (ok && name == L"sizebox") manager->SetSizeBox(rc);
    } else if (name == L"bkcolor" || name == L"defaultfontcolor" || name == L"disabledfontcolor") {
      ok = ParseColor(value, color);
      if (ok && name == L"bkcolor") manager->SetDefaultBkColor(color);
      if (ok && name == L"defaultfontcolor") manager->SetDefaultFontColor(color);
    } else if (name == L"showshadow" || name == L"shadow") {
      manager->GetShadow()->ShowShadow(IsTrue(value));
    } else if (name == L"shadowimage") {
      manager->GetShadow()->SetImage(value);
      if (!manager->ImageExists(value)) return Fail(L"the shadow image \"" + value + L"\" is not in the skin");
    } else if (name == L"shadowcorner") {
      ok = ParseRect(value, rc);
      if (ok) manager->GetShadow()->SetShadowCorner(rc);
    } else if (name == L"shadowsize") {
      manager->GetShadow()->SetSize(ToInt(value));
    } else if (name == L"shadowcolor") {
      ok = ParseColor(value, color);
      if (ok) manager->GetShadow()->SetColor(color);
    } else if (name == L"showline") {
      manager->SetShowLine(IsTrue(value));
    } else if (name == L"xmlPath") {
      manager->SetXmlPath(value);
    } else if (name == L"layered" || name == L"alpha" || name == L"bktrans" || name == L"showdirty" ||
               name == L"shadowdarkness" || name == L"shadowsharpness" || name == L"shadowposition") {
      // Window translucency needs a compositor; the setting is read and has no effect.
    } else {
      return Fail(L"unknown attribute \"" + CDuiString(name) + L"\" on <Window>");
    }
    // Shared by the branches that clear ok, so a setter there must run only after ok has been
    // tested.
    if (!ok) return Fail(L"bad value \"" + value + L"\" for attribute \"" + CDuiString(name) + L"\" on <Window>");
  }
  return true;
}

// Built-in tags are looked up first, so the callback is asked only for tags not in the table and
// cannot replace one that is. Null means that nobody knows the tag.
CControlUI* CDialogBuilder::MakeControl(const CDuiString& tag, IDialogBuilderCallback* callback) {
  auto found = Factories().find(tag.str());
  if (found != Factories().end()) return found->second();
  return callback ? callback->CreateControl(tag) : nullptr;
}

CControlUI* CDialogBuilder::Build(TiXmlElement* element, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                  int depth) {
  // Checked again here because ElementNesting leaves out self-closing elements: 128 open levels
  // around one such leaf pass the scan, but the leaf is level 129.
  if (++depth > kDeepestNesting) {
    Fail(L"controls nest deeper than " + CDuiString(std::to_wstring(kDeepestNesting)) + L" levels at " +
         Where(element));
    return nullptr;
  }
  CDuiString tag = Wide(element->Value());
  if (tag == L"Include") {
    const char* source = element->Attribute("source");
    if (!source) {
      Fail(L"an Include needs a source: " + Where(element));
      return nullptr;
    }
    CDialogBuilder inner;
    inner.m_includedFrom = m_includedFrom;
    // The list holds the files being built, outermost first. A layout given as text has no file
    // name and adds nothing.
    if (!m_sFile.IsEmpty()) inner.m_includedFrom.push_back(m_sFile);
    // The Include element counts as a level of its own, since depth was already raised for it.
    inner.m_baseDepth = depth;
    CDuiString chain;
    bool cycle = false;
    // Once the match is found, the names from there on are collected. If a.xml includes b.xml and
    // that includes a.xml, the message shows a.xml > b.xml > a.xml.
    for (const CDuiString& outer : inner.m_includedFrom) {
      if (FileKey(outer) == FileKey(Wide(source))) cycle = true;
      if (cycle) chain += outer + L" > ";
    }
    if (cycle) {
      Fail(L"the layout includes itself (" + chain + Wide(source) + L") at " + Where(element));
      return nullptr;
    }
    CControlUI* included = inner.Create(Wide(source), nullptr, callback, manager);
    if (!included) {
      // Copied instead of passed to Fail, because the inner builder has already printed the
      // message and put its own file name in front.
      m_sError = inner.GetLastErrorMessage();
      return nullptr;
    }
    return included;
  }
  // Holds the control until release, so each early return below also destroys it.
  std::unique_ptr<CControlUI> control(MakeControl(tag, callback));
  if (!control) {
    Fail(L"unknown tag " + Where(element));
    return nullptr;
  }
  {
    // Collects the problems that SetAttribute reports. The block closes before the children are
    // built, so the scopes of nested Build calls do not overlap.
    AttributeProblemScope problems;
    if (manager) {
      // The control must know its window's DPI while its attributes are read.
      control->SetManager(manager, nullptr, false);
      // Defaults go in before the element's own attributes, so that the latter win when both set
      // the same thing.
      if (const wchar_t* defaults = manager->GetDefaultAttributeList(tag)) control->ApplyAttributeList(defaults);
    }
    for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
      CDuiString name = Wide(attribute->Name());
      CDuiString value = Wide(attribute->Value());
      control->SetAttribute(name, value);
      if (manager && IsImageAttribute(name.str()) && !value.IsEmpty()) {
        TDrawInfo info;
        // An image value can hold more than a file name, so it is parsed and only the name is
        // looked up.
        info.Parse(value);
        if (!manager->ImageExists(info.sImageName)) {
          Fail(L"image \"" + info.sImageName + L"\" of " + Where(element) + L" is not in the skin");
          return nullptr;
        }
      }
    }
    if (!problems.Problems().empty()) {
      // Only the first problem is put into the message, although the remaining attributes were
      // still applied.
      Fail(CDuiString(problems.Problems().front()) + L" at " + Where(element));
      return nullptr;
    }
  }
  TiXmlElement* child = element->FirstChildElement();
  if (child) {
    // The cast from void pointer adjusts nothing, so a class that answers to IContainer must
    // return a pointer converted from CContainerUI.
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"IContainer"));
    if (!container) {
      Fail(Where(element) + L" cannot hold controls");
      return nullptr;
    }
    for (; child; child = child->NextSiblingElement()) {
      CControlUI* item = Build(child, callback, manager, depth);
      if (!item) return nullptr;
      if (!container->Add(item)) {
        // A refused item belongs to nobody yet, so it is deleted here; the control itself is freed
        // by its unique_ptr.
        delete item;
        Fail(L"could not add " + Where(child));
        return nullptr;
      }
    }
    (void)manager;
  }
  return control.release();
}

}  // namespace DuiLib
