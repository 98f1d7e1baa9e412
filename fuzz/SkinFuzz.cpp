// A skin archive handed over from memory, and the layout "main.xml" built from it
// with the files it includes and the images it names.
#include <string>

#include "DuiLib/UIlib.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!DuiLib::CPaintManagerUI::SetResourceZip(data, static_cast<unsigned int>(size))) return 0;
  DuiLib::CPaintManagerUI manager;
  DuiLib::CDialogBuilder builder;
  if (DuiLib::CControlUI* root = builder.Create(L"main.xml", nullptr, nullptr, &manager)) {
    manager.AttachDialog(root);
  }
  return 0;
}
