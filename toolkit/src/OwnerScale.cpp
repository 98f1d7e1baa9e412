#include "OwnerScale.h"

#include <algorithm>
#include <cstdint>

#include "DuiLib/DPI.h"
#include "platform/win32.h"

namespace DuiLib {

namespace {

// One name for every copy of the toolkit in the process.
constexpr const wchar_t* kSkinSizeProperty = L"DuiLib.SkinSize";

SIZE PublishedSkinSize(HWND window) {
  const auto packed = reinterpret_cast<std::uintptr_t>(::GetPropW(window, kSkinSizeProperty));
  return SIZE{static_cast<LONG>(packed >> 16 & 0xFFFF), static_cast<LONG>(packed & 0xFFFF)};
}

}  // namespace

void PublishSkinSize(HWND window, SIZE size) {
  if (!window || size.cx <= 0 || size.cy <= 0) return;
  const auto packed = static_cast<std::uintptr_t>(std::min<LONG>(size.cx, 0xFFFF)) << 16 |
                      static_cast<std::uintptr_t>(std::min<LONG>(size.cy, 0xFFFF));
  ::SetPropW(window, kSkinSizeProperty, reinterpret_cast<HANDLE>(packed));
}

int FamilyFittingScale(HWND window, int percent, SIZE size, int width, int height) {
  int fitting = CDPI::FittingScale(percent, size, width, height);
  // Each owner's scale is worked out from its skin size, not read from it: when the
  // display's scale changes, the owners may not have followed yet.
  for (HWND owner = window ? ::GetWindow(window, GW_OWNER) : nullptr; owner; owner = ::GetWindow(owner, GW_OWNER)) {
    const SIZE ownerSize = PublishedSkinSize(owner);
    if (ownerSize.cx > 0 && ownerSize.cy > 0)
      fitting = std::min(fitting, CDPI::FittingScale(percent, ownerSize, width, height));
  }
  return fitting;
}

}  // namespace DuiLib
