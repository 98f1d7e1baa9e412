// A window's clicks in one table: control name to the member function that answers
// it, so that every control a window answers shows in one place.
#pragma once

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <string>

#include "DuiLib/Control.h"
#include "DuiLib/UIDefine.h"

namespace DuiLib {

// Control names compared without regard to case, for skins that spell a name
// in more than one way.
struct NameLessIgnoringCase {
  bool operator()(const std::wstring& left, const std::wstring& right) const {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), [](wchar_t a, wchar_t b) {
      return std::towlower(static_cast<wint_t>(a)) < std::towlower(static_cast<wint_t>(b));
    });
  }
};

template <class Window, class NameLess = std::less<>>
using ClickTable = std::map<std::wstring, void (Window::*)(TNotifyUI&), NameLess>;

// Runs the handler the table holds for the clicked control; false when it holds none.
template <class Window, class NameLess>
bool DispatchClick(const ClickTable<Window, NameLess>& table, Window& window, TNotifyUI& msg) {
  if (!msg.pSender) return false;
  const auto handler = table.find(msg.pSender->GetName().str());
  if (handler == table.end()) return false;
  (window.*handler->second)(msg);
  return true;
}

}  // namespace DuiLib
