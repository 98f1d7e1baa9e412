/*
 * Answers to its own interface name and leaves others to CControlUI.
 */
#include "MagnifierUI.h"

#include <cwchar>

void* CMagnifierUI::GetInterface(const wchar_t* name) {
  if (name && std::wcscmp(name, L"Magnifier") == 0) return this;
  return CControlUI::GetInterface(name);
}
