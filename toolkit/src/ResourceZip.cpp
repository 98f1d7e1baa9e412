#include "ResourceZip.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace DuiLib {
namespace {

// minizip reads through these callbacks, so the archive never touches a file.
struct MemoryStream {
  const unsigned char* data;
  size_t size;
  size_t position;
};

voidpf OpenMemory(voidpf opaque, const char*, int) {
  auto* source = static_cast<const MemoryStream*>(opaque);
  return new MemoryStream(*source);
}
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  size_t left = s->size - s->position;
  size_t count = std::min<size_t>(left, size);
  std::memcpy(buffer, s->data + s->position, count);
  s->position += count;
  return static_cast<uLong>(count);
}
uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->size;
  if (base + offset > s->size) return -1;
  s->position = static_cast<size_t>(base + offset);
  return 0;
}
int CloseMemory(voidpf, voidpf stream) {
  delete static_cast<MemoryStream*>(stream);
  return 0;
}
int ErrorMemory(voidpf, voidpf) { return 0; }
voidpf Open64Memory(voidpf opaque, const void* name, int mode) {
  return OpenMemory(opaque, static_cast<const char*>(name), mode);
}

class ZipReader {
 public:
  explicit ZipReader(const std::vector<unsigned char>& data) : m_source{data.data(), data.size(), 0} {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = Open64Memory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    functions.opaque = &m_source;
    m_zip = unzOpen2_64("memory", &functions);
  }
  ~ZipReader() {
    if (m_zip) unzClose(m_zip);
  }
  unzFile get() const { return m_zip; }

 private:
  MemoryStream m_source;
  unzFile m_zip = nullptr;
};

std::string NormaliseName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  return name;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// Moves the archive's cursor to the named item.
bool Locate(unzFile zip, const std::string& wanted) {
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[1024];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (SameName(NormaliseName(name), wanted)) return true;
  }
  return false;
}

}  // namespace

bool CResourceZip::Open(const void* data, size_t size) {
  Close();
  if (!data || size == 0) return false;
  auto bytes = static_cast<const unsigned char*>(data);
  m_data.assign(bytes, bytes + size);
  ZipReader reader(m_data);
  if (!reader.get()) {
    m_data.clear();
    return false;
  }
  return true;
}

void CResourceZip::Close() { m_data.clear(); }

bool CResourceZip::Contains(const std::string& name) const {
  if (m_data.empty()) return false;
  ZipReader reader(m_data);
  return reader.get() && Locate(reader.get(), NormaliseName(name));
}

bool CResourceZip::Read(const std::string& name, std::vector<unsigned char>& out) const {
  out.clear();
  if (m_data.empty()) return false;
  ZipReader reader(m_data);
  unzFile zip = reader.get();
  if (!zip || !Locate(zip, NormaliseName(name))) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // A skin item is a layout or a picture; anything past 256 MB is a broken archive.
  if (info.uncompressed_size > (256u << 20)) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  out.resize(static_cast<size_t>(info.uncompressed_size));
  int read = out.empty() ? 0 : unzReadCurrentFile(zip, out.data(), static_cast<unsigned>(out.size()));
  int closed = unzCloseCurrentFile(zip);  // checks the CRC
  if (read != static_cast<int>(out.size()) || closed != UNZ_OK) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace DuiLib
