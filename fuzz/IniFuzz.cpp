// The profile functions over any file: the first byte picks the size of the caller's
// buffers (1 + the byte modulo 64), the rest is the file. Every list and text call
// must stay inside the buffer it is given.
#include <string>

#include "FuzzSupport.h"
#include "platform/profile.h"

namespace {

// Section names from a buffer the caller would use: zero-separated, ending at an empty name.
std::vector<std::string> SectionNames(const std::string& path) {
  fuzz::GuardedBuffer<char> all(1 << 16);
  const DWORD length = GetPrivateProfileSectionNamesA(all.data(), static_cast<DWORD>(all.size()), path.c_str());
  all.CheckGuard();
  fuzz::Check(length < all.size(), "section list longer than its buffer");
  std::vector<std::string> names;
  for (const char* name = all.data(); *name && names.size() < 16; name += std::string(name).size() + 1) names.push_back(name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const DWORD bufferSize = 1 + data[0] % 64;
  const std::string path = fuzz::FreshFolder("ini") + "/fuzz.ini";
  fuzz::WriteFile(path, data + 1, size - 1);
  const std::wstring widePath(path.begin(), path.end());

  fuzz::GuardedBuffer<char> narrow(bufferSize);
  fuzz::GuardedBuffer<wchar_t> wide(bufferSize);
  auto checked = [&](DWORD length) {
    narrow.CheckGuard();
    wide.CheckGuard();
    fuzz::Check(length < bufferSize, "profile call reports more than its buffer holds");
  };
  checked(GetPrivateProfileSectionNamesA(narrow.data(), bufferSize, path.c_str()));
  checked(GetPrivateProfileSectionNamesW(wide.data(), bufferSize, widePath.c_str()));
  for (const std::string& section : SectionNames(path)) {
    const std::wstring wideSection(section.begin(), section.end());
    checked(GetPrivateProfileSectionA(section.c_str(), narrow.data(), bufferSize, path.c_str()));
    checked(GetPrivateProfileSectionW(wideSection.c_str(), wide.data(), bufferSize, widePath.c_str()));
    checked(GetPrivateProfileStringA(section.c_str(), nullptr, "", narrow.data(), bufferSize, path.c_str()));
    checked(GetPrivateProfileStringW(wideSection.c_str(), nullptr, L"", wide.data(), bufferSize, widePath.c_str()));
    checked(GetPrivateProfileStringA(section.c_str(), "key", "default", narrow.data(), bufferSize, path.c_str()));
    GetPrivateProfileIntA(section.c_str(), "key", 7, path.c_str());
  }
  return 0;
}
