#include "Webreq.h"

#include "common/SDKInstance.h"

namespace Talk2Svr {
namespace {

// The loader guards its own name cache, so every thread of the library may use it.
// It is never destroyed, as the library it loads is never unloaded: detached
// threads may still look names up while the process runs its exit handlers.
testdll::SDKInstance& Loader() {
  static auto* loader = new testdll::SDKInstance;
  return *loader;
}

}  // namespace

bool LoadWebreqLibrary(const std::string& path) { return Loader().Load(path.c_str()); }

void* LookupWebreq(const std::string& name) { return Loader().GetProc(name); }

std::string UrlEncodeWithWebreq(const std::string& text) {
  const auto encode = WebreqEntry<http_url_encode_t>("http_url_encode");
  if (encode == nullptr) return {};
  char buffer[kWebreqUrlEncodeBufferSize] = {};
  encode(text.c_str(), buffer);
  buffer[kWebreqUrlEncodeBufferSize - 1] = '\0';
  return buffer;
}

void IgnoreWebreqReply(void*, bool, std::int32_t, const char*) {}

}  // namespace Talk2Svr
