// A chosen picture made ready to be shown, off the window's thread: the main window's
// copy of it, the result window's working copy, the picture's own size, and one decoded
// image, no larger than the working copy, that both windows draw. A large JPEG is thus
// decoded once, reduced, and a large PNG never on the window's thread.
#pragma once

#include <memory>
#include <string>

#include "DuiLib/UIlib.h"
#include "OcrTextWnd.h"

struct ShownPicture {
  std::wstring path;
  // The control that shows it (null: the main window's picture control).
  DuiLib::CControlUI* target = nullptr;
  // The main window's copy; its high-DPI twin lies beside it.
  std::wstring copy;
  COcrTextWnd::PreparedPicture result;
  // The picture's own size; 0 when it cannot be read.
  int width = 0, height = 0;
  std::unique_ptr<DuiLib::TImageInfo> image;

  // Deletes the files made for it: for a picture that is not shown after all.
  void RemoveFiles() const;
};

// Any thread: it touches no window.
ShownPicture PrepareShownPicture(const std::wstring& path, DuiLib::CControlUI* target);
