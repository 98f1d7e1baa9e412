/*
 * Answers to the interface name Canvas and leaves other names to CControlUI.
 */
#include "CanvasUI.h"

#include <cwchar>

void* CCanvasUI::GetInterface(const wchar_t* name) {
  if (name && std::wcscmp(name, L"Canvas") == 0) return this;
  return CControlUI::GetInterface(name);
}
