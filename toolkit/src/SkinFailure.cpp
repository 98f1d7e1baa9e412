/*
 * Checks at start-up whether the skin can be used and, if not, tells the user through stderr, an
 * optional log and a message box.
 */
#include "DuiLib/SkinFailure.h"

#include <cstdio>
#include <vector>

#include "DuiLib/PaintManager.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace DuiLib {

bool SkinLayoutReadable(const wchar_t* mainLayout) {
  std::vector<unsigned char> layout;
  // The layout is tested before the whole archive, so a missing or empty layout ends the check
  // early.
  return CPaintManagerUI::GetResourceFile(mainLayout, layout) && !layout.empty() &&
         CPaintManagerUI::ResourceZipReadsWhole();
}

void ReportUnreadableSkin(const char* program, const std::function<void(const std::string&)>& log) {
  const std::string line =
      std::string(program) + ": the skin archive inside the program is damaged and cannot be read; reinstall " + program;
  std::fprintf(stderr, "%s\n", line.c_str());
  // An empty std::function would throw when called, so callers may pass none.
  if (log) log(line);
  // Without a display the line above is all a person can be told.
  if (HasDisplay()) MessageBoxW(nullptr, L"程序的界面资源已损坏，无法启动。请重新安装。", L"错误", MB_OK | MB_ICONERROR);
}

}  // namespace DuiLib
