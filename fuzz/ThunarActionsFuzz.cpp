// Thunar's actions file as the context-menu registration meets it: any text is either
// refused or gets our action, and taking ours out again gives back every byte that
// was there without it.
#include <string>

#include "FuzzSupport.h"
#include "ThunarActions.h"
#include "XmlOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string actions(reinterpret_cast<const char*>(data), size);
  MenuEntry entry;
  entry.title = "启动 <&> \"识别\"";
  entry.iconPath = "/home/user/.local/share/icons/hicolor/16x16/apps/zrocrmenu64.png";
  entry.hostPath = "/opt/it's <here>/zrocrmenu-host";

  const std::optional<std::string> without = WithoutThunarAction(actions);
  const std::optional<std::string> with = WithThunarAction(actions, entry);
  fuzz::Check(with.has_value() == without.has_value(), "our action added to a file that cannot be read");
  if (!with) return 0;
  fuzz::Check(OutlineXml(*with).has_value(), "our action makes the file unreadable");
  const std::optional<std::string> again = WithoutThunarAction(*with);
  fuzz::Check(again.has_value() && WithoutThunarAction(*again) == again, "our action is not taken out whole");
  // An empty file, or one written as <actions/>, comes back as an empty element pair.
  const std::optional<XmlOutline> outline = OutlineXml(actions);
  if (outline && !outline->rootEmpty)
    fuzz::Check(*again == *without, "taking our action out changes other bytes");
  return 0;
}
