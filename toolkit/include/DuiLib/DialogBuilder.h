// Builds a control tree from an XML skin layout: a window layout (Window
// element with fonts, default attributes and one root control) or a bare
// control layout such as a list row template. Anything wrong in the layout
// (missing file, malformed XML, unknown tag or attribute, bad value, an image
// the skin does not hold) makes Create return null with a message saying what.
#pragma once

#include <vector>

#include "DuiLib/Control.h"

class TiXmlElement;

namespace DuiLib {

class CPaintManagerUI;

class CDialogBuilder {
 public:
  // xml is a file of the skin (archive or resource folder) or, when it starts
  // with '<', the layout text itself. The manager receives the window's
  // settings; the parent is the control the tree will join.
  CControlUI* Create(const wchar_t* xml, const wchar_t* type = nullptr, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  const CDuiString& GetLastErrorMessage() const { return m_sError; }

 private:
  bool ApplyWindow(TiXmlElement* window, CPaintManagerUI* manager);
  CControlUI* Build(TiXmlElement* element, IDialogBuilderCallback* callback, CPaintManagerUI* manager, int depth);
  CControlUI* MakeControl(const CDuiString& tag, IDialogBuilderCallback* callback);
  bool Fail(const CDuiString& message);

  CDuiString m_sFile;
  CDuiString m_sError;
  // The layouts that include this one, outermost first, and how deep their controls
  // already nest: an Include that leads back, or nesting past a limit, is refused.
  std::vector<CDuiString> m_includedFrom;
  int m_baseDepth = 0;
};

}  // namespace DuiLib
