/*
 * Holds a zip archive in memory and reads its items by name through minizip. Open copies the bytes
 * and indexes each item's folded name with its place in the archive's directory; Contains asks
 * only that index, and Read jumps to the stored place and unpacks. Every Read sets up its own
 * ZipReader over the shared bytes, so no read position is carried from one call to the next. The
 * bytes must not change while a reader is alive.
 */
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
  // opaque is the reader's m_source, used as a template: the copy gives the stream its own
  // position but points at the same bytes. CloseMemory deletes it.
  auto* source = static_cast<const MemoryStream*>(opaque);
  return new MemoryStream(*source);
}
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  // Cannot wrap, because SeekMemory refuses positions past the end and reads stop there. With 100
  // bytes and a position of 90, a request for 20 returns 10.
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
  // Must not be copied, since the destructor closes m_zip and minizip was given the address of
  // m_source. The name passed to unzOpen2_64 is ignored by OpenMemory.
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

// Gives stored and requested names one form: "\skin\main.xml" becomes "skin/main.xml".
std::string NormaliseName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  return name;
}

// Skins written on Windows name files in any case; ASCII letters are folded.
std::string Folded(std::string name) {
  for (auto& ch : name)
    if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

}  // namespace

bool CResourceZip::Open(const void* data, size_t size) {
  // Clears the old archive first, so a failed Open leaves nothing open. For the same reason data
  // must not point into m_data.
  Close();
  if (!data || size == 0) return false;
  auto bytes = static_cast<const unsigned char*>(data);
  m_data.assign(bytes, bytes + size);
  ZipReader reader(m_data);
  unzFile zip = reader.get();
  if (!zip) {
    m_data.clear();
    return false;
  }
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    // The name is read at its own length: the reader ends a name that fills its buffer without a zero.
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string name(info.size_filename, '\0');
    if (!name.empty() &&
        unzGetCurrentFileInfo64(zip, nullptr, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
      break;
    unz64_file_pos place;
    if (unzGetFilePos64(zip, &place) != UNZ_OK) break;
    // The first item of a name wins, as a search from the start would find it.
    m_index.emplace(Folded(NormaliseName(name)), Place{place.pos_in_zip_directory, place.num_of_file});
  }
  return true;
}

void CResourceZip::Close() {
  m_data.clear();
  m_index.clear();
}

bool CResourceZip::Contains(const std::string& name) const {
  // Looks at the index only; the item may still fail to unpack in Read.
  return m_index.count(Folded(NormaliseName(name))) > 0;
}

bool CResourceZip::Read(const std::string& name, std::vector<unsigned char>& out) const {
  out.clear();
  if (m_data.empty()) return false;
  auto found = m_index.find(Folded(NormaliseName(name)));
  if (found == m_index.end()) return false;
  ZipReader reader(m_data);
  unzFile zip = reader.get();
  unz64_file_pos place{found->second.directoryOffset, found->second.entryNumber};
  if (!zip || unzGoToFilePos64(zip, &place) != UNZ_OK) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // A skin item is a layout or a picture; anything past 256 MB is a broken archive.
  if (info.uncompressed_size > (256u << 20)) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  // The size comes from the archive itself, so it is checked against the limit before memory is
  // taken for it. The limit also keeps it within the int that unzReadCurrentFile returns.
  out.resize(static_cast<size_t>(info.uncompressed_size));
  int read = out.empty() ? 0 : unzReadCurrentFile(zip, out.data(), static_cast<unsigned>(out.size()));
  int closed = unzCloseCurrentFile(zip);  // checks the CRC
  // An item counts only when it is complete and its checksum holds; otherwise out is emptied, so
  // no partial data is handed on. An item of length 0 succeeds with an empty out.
  if (read != static_cast<int>(out.size()) || closed != UNZ_OK) {
    out.clear();
    return false;
  }
  return true;
}

// Unpacks each indexed item in full and stops at the first failure. An empty index gives true.
bool CResourceZip::EveryItemReads() const {
  std::vector<unsigned char> item;
  for (const auto& entry : m_index)
    if (!Read(entry.first, item)) return false;
  return true;
}

}  // namespace DuiLib
