#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace fs = std::filesystem;

const std::string& ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after static destructors
  // of objects made later, and must still read the path.
  static const std::string* folder = [] {
    const char* base = std::getenv("TMPDIR");
    auto* made = new std::string(std::string(base && *base ? base : "/tmp") + "/zrocr-fuzz-XXXXXX");
    if (!mkdtemp(made->data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchFolder(), ignored);
    });
    return made;
  }();
  return *folder;
}

std::string FreshFolder(const std::string& name) {
  const fs::path folder = fs::path(ScratchFolder()) / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder.string();
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
