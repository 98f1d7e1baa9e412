/*
 * Maps a mode number to its name; kModeNames is indexed by the OcrMode value, so both must keep
 * the same order.
 */
#include "workflow/OcrModes.h"

#include <array>

namespace {

constexpr std::array<const wchar_t*, 5> kModeNames = {L"SolaOcr", L"BatchOcr", L"CaptureOcr", L"InvoiceOcr",
                                                      L"PdfOcr"};

}  // namespace

std::wstring OcrModeName(int mode) {
  if (mode < 0 || mode >= static_cast<int>(kModeNames.size())) return {};
  return kModeNames[mode];
}
