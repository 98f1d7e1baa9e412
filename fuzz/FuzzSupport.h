// What the harnesses share: a private scratch folder for the roads that read and
// write files, guarded buffers that tell a write past their end, and invariants that
// end the run like a crash, so that the driver and libFuzzer both report them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A folder of this process under TMPDIR (or /tmp), made on first use and removed at exit.
const std::string& ScratchFolder();
// Empties a folder below the scratch folder (made when missing) and returns its path.
std::string FreshFolder(const std::string& name);
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Aborts with the message when the condition does not hold.
void Check(bool condition, const char* what);

// `size` usable elements followed by guard elements that must stay untouched.
template <typename T>
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size) : size_(size), storage_(size + kGuard, Fill()) {}
  T* data() { return storage_.data(); }
  std::size_t size() const { return size_; }
  void CheckGuard() const {
    for (std::size_t i = size_; i < storage_.size(); ++i) Check(storage_[i] == Fill(), "write past the caller's buffer");
  }

 private:
  static constexpr std::size_t kGuard = 16;
  static T Fill() { return static_cast<T>(0x5A); }
  std::size_t size_;
  std::vector<T> storage_;
};

}  // namespace fuzz
