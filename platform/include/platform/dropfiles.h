// Dropped files: WM_DROPFILES carries an HDROP (wParam) that names the files; files
// dragged from a file manager arrive this way on windows with WS_EX_ACCEPTFILES or
// DragAcceptFiles. An HDROP is a global block laid out as a DROPFILES record followed
// by the wide names, each ended by a zero, the list by an empty name.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

struct DROPFILES {
  DWORD pFiles = 0;  // offset of the first name from the start of the record
  POINT pt;
  BOOL fNC = FALSE;
  BOOL fWide = TRUE;
};

void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF: the number of files. With a null buffer: the length of the
// name without its zero. Otherwise copies at most size - 1 characters and a zero.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
inline UINT DragQueryFile(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  return DragQueryFileW(drop, index, buffer, size);
}
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

// Builds an HDROP for the given paths (UTF-8) at a client point; released with DragFinish.
HDROP CreateDropFiles(const std::vector<std::string>& paths, POINT point);
