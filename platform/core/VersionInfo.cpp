/*
 * Answers the Windows version-information calls from a text section inside an ELF file. The text
 * is parsed into a record, and the record is laid out as one self-contained block that the caller
 * stores in its own buffer. VerQueryValueW then works on that block alone, without the file, and
 * hands out pointers into it. The size call and the fill call each read the file and build the
 * block anew, so the caller asks for the size first and passes a buffer at least that large.
 */
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "PathText.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/resource.h"

using namespace platform;

namespace {

constexpr char kSectionName[] = ".zrocr_version";
// Marks a block as built here; VerQueryValueW refuses a block that does not begin with these
// bytes.
constexpr char kMagic[8] = {'Z', 'R', 'V', 'E', 'R', '0', '1', 0};
// Chinese (Simplified, PRC) and Unicode, the pair Windows tools write by default here.
constexpr DWORD kTranslation = 0x04B00804u;

bool ReadAt(int descriptor, off_t offset, void* buffer, size_t size) {
  // A short read counts as failure, so an offset or size beyond the end of the file is caught
  // here. pread leaves the file position alone, so the order of reads does not matter.
  return pread(descriptor, buffer, size, offset) == static_cast<ssize_t>(size);
}

// The text of the version section of an ELF file, read without loading the file.
std::optional<std::string> ReadVersionSection(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::optional<std::string> result;
  Elf64_Ehdr header{};
  // The later steps rest on these tests: the entry size must match the struct the table is read
  // into, and the name table's index must lie inside the table, which also rules out a file with
  // no sections.
  if (ReadAt(descriptor, 0, &header, sizeof(header)) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr) &&
      header.e_shstrndx < header.e_shnum) {
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    Elf64_Shdr& names = sections[header.e_shstrndx];
    // The size comes from the file, so it is capped at 16 MiB before memory is set aside for it.
    if (ReadAt(descriptor, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)) &&
        names.sh_size < (1u << 24)) {
      std::string nameTable(names.sh_size, '\0');
      if (ReadAt(descriptor, names.sh_offset, nameTable.data(), nameTable.size())) {
        for (const auto& section : sections) {
          // The name offset is checked before it is used as an index. The string's own terminator
          // stops strcmp even if the table's last name has none. A section over 1 MiB is passed
          // over like one with another name.
          if (section.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + section.sh_name, kSectionName) != 0 ||
              section.sh_size > (1u << 20))
            continue;
          std::string text(section.sh_size, '\0');
          if (ReadAt(descriptor, section.sh_offset, text.data(), text.size())) {
            // Cuts the text at its first null byte, so a terminator or padding in the section does
            // not reach the parser.
            text.resize(strnlen(text.data(), text.size()));
            result = text;
          }
          // The first section that fits decides; if it cannot be read, the result stays empty.
          break;
        }
      }
    }
  }
  close(descriptor);
  return result;
}

struct VersionEntry {
  std::wstring key, value;
};

struct VersionRecord {
  VS_FIXEDFILEINFO fixed;
  std::vector<VersionEntry> entries;
};

// "a.b.c.d" as the two DWORDs Windows keeps a version in.
void ParseVersion(const std::string& text, DWORD& high, DWORD& low) {
  // Numbers missing from the text stay 0: "1.2" gives high 0x00010002 and low 0.
  unsigned parts[4] = {};
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  high = (parts[0] & 0xFFFF) << 16 | (parts[1] & 0xFFFF);
  low = (parts[2] & 0xFFFF) << 16 | (parts[3] & 0xFFFF);
}

VersionRecord ParseRecord(const std::string& text) {
  VersionRecord record;
  record.fixed.dwSignature = VS_FFI_SIGNATURE;
  record.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  record.fixed.dwFileFlagsMask = 0x3F;
  record.fixed.dwFileOS = VOS_NT_WINDOWS32;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (line.rfind("FIXED ", 0) == 0) {
      ParseVersion(line.substr(6), record.fixed.dwFileVersionMS, record.fixed.dwFileVersionLS);
      record.fixed.dwProductVersionMS = record.fixed.dwFileVersionMS;
      record.fixed.dwProductVersionLS = record.fixed.dwFileVersionLS;
    } else if (line.rfind("TYPE ", 0) == 0) {
      record.fixed.dwFileType = static_cast<DWORD>(std::atoi(line.c_str() + 5));
    } else if (size_t equals = line.find('='); equals != std::string::npos) {
      // Splits at the first equals sign, so a value may contain more of them.
      record.entries.push_back({Utf8ToWide(line.substr(0, equals)), Utf8ToWide(line.substr(equals + 1))});
    }
  }
  // Runs after the loop so that a ProductVersion entry wins over the FIXED line wherever it stands
  // in the text.
  for (const auto& entry : record.entries)
    if (entry.key == L"ProductVersion")
      ParseVersion(WideToUtf8(entry.value), record.fixed.dwProductVersionMS, record.fixed.dwProductVersionLS);
  return record;
}

// The block handed to callers: a header with the fixed information and the
// translation, a table of offsets, then the wide strings it points at.
struct BlockHeader {
  char magic[8];
  DWORD entryCount;
  DWORD translation;
  VS_FIXEDFILEINFO fixed;
};

// Offsets count bytes from the start of the block, so the block stays valid when it is copied to
// another address.
struct BlockEntry {
  DWORD keyOffset;
  DWORD valueOffset;
  DWORD valueLength;  // characters with the terminator
};

std::string BuildBlock(const VersionRecord& record) {
  // Header and table get their full size first; strings are then added behind them, and the
  // offsets already handed out do not shift.
  std::string block(sizeof(BlockHeader) + record.entries.size() * sizeof(BlockEntry), '\0');
  BlockHeader header{};
  std::memcpy(header.magic, kMagic, sizeof(kMagic));
  header.entryCount = static_cast<DWORD>(record.entries.size());
  header.translation = kTranslation;
  header.fixed = record.fixed;
  std::memcpy(block.data(), &header, sizeof(header));
  // Pads to the size of wchar_t before each string, because VerQueryValueW reads keys in place
  // through a wchar_t pointer. Returns an offset, not a pointer, since growing the block can move
  // it.
  auto append = [&block](const std::wstring& text) {
    while (block.size() % sizeof(wchar_t)) block.push_back('\0');
    DWORD offset = static_cast<DWORD>(block.size());
    std::wstring terminated = text + L'\0';
    block.append(reinterpret_cast<const char*>(terminated.data()), terminated.size() * sizeof(wchar_t));
    return offset;
  };
  for (size_t i = 0; i < record.entries.size(); ++i) {
    BlockEntry entry{};
    entry.keyOffset = append(record.entries[i].key);
    entry.valueOffset = append(record.entries[i].value);
    entry.valueLength = static_cast<DWORD>(record.entries[i].value.size() + 1);
    // The address is taken only after both appends, as either may have moved the block. With the
    // value "xy", valueLength is 3.
    std::memcpy(block.data() + sizeof(BlockHeader) + i * sizeof(BlockEntry), &entry, sizeof(entry));
  }
  return block;
}

std::optional<std::string> VersionBlock(const std::string& path) {
  auto text = ReadVersionSection(path);
  if (!text) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  return BuildBlock(ParseRecord(*text));
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (towlower(a[i]) != towlower(b[i])) return false;
  return true;
}

DWORD BlockSize(const std::string& path, LPDWORD handle) {
  // The handle carries nothing; it is zeroed and the fill calls ignore theirs.
  if (handle) *handle = 0;
  auto block = VersionBlock(path);
  // Zero can only mean failure: a block without entries still has its header.
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL FillBlock(const std::string& path, DWORD length, LPVOID data) {
  auto block = VersionBlock(path);
  if (!block) return FALSE;
  // length is in bytes. If the file's version text has grown since the size was asked, the call
  // fails here instead of writing a partial block.
  if (!data || length < block->size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block->data(), block->size());
  return TRUE;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) { return BlockSize(NativePath(ViewOrEmpty(fileName)), handle); }
// The A calls differ only in how the path is converted; the strings in the block are wide either
// way.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  return BlockSize(NativePathFromAnsi(ViewOrEmpty(fileName)), handle);
}
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
  return FillBlock(NativePath(ViewOrEmpty(fileName)), length, data);
}
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD length, LPVOID data) {
  return FillBlock(NativePathFromAnsi(ViewOrEmpty(fileName)), length, data);
}

// The pointer given back lies inside the caller's block, so it is good only as long as that buffer
// is. The length is in bytes for the fixed information and the translation, but in characters with
// the terminator for strings. When the call returns FALSE, buffer and length are left as they
// were.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer || std::memcmp(block, kMagic, sizeof(kMagic)) != 0) return FALSE;
  auto* bytes = static_cast<const char*>(block);
  BlockHeader header;
  std::memcpy(&header, block, sizeof(header));
  std::wstring_view path(subBlock);
  auto answer = [&](const void* at, UINT size) {
    *buffer = const_cast<void*>(at);
    if (length) *length = size;
    return TRUE;
  };
  if (path.empty() || path == L"\\")
    return answer(bytes + offsetof(BlockHeader, fixed), sizeof(VS_FIXEDFILEINFO));
  // On a little-endian machine the DWORD reads as two WORDs, language 0x0804 and then code page
  // 0x04B0, the order in which callers put together the name of a string table.
  if (SameText(path, L"\\VarFileInfo\\Translation"))
    return answer(bytes + offsetof(BlockHeader, translation), sizeof(DWORD));
  const std::wstring_view prefix = L"\\StringFileInfo\\";
  // The 9 is eight characters of language and code page plus a backslash. In
  // "\StringFileInfo\080404B0\ProductVersion" the prefix takes 16 characters, the backslash is at
  // index 24 and the key starts at 25. The eight characters themselves are not compared, so any
  // pair finds the one table. An empty key is refused.
  if (path.size() <= prefix.size() + 9 || !SameText(path.substr(0, prefix.size()), prefix) ||
      path[prefix.size() + 8] != L'\\')
    return FALSE;
  std::wstring_view key = path.substr(prefix.size() + 9);
  // Searches in the order of the text, so of two equal keys the first is answered. Case is
  // ignored.
  for (DWORD i = 0; i < header.entryCount; ++i) {
    BlockEntry entry;
    std::memcpy(&entry, bytes + sizeof(BlockHeader) + i * sizeof(BlockEntry), sizeof(entry));
    auto* entryKey = reinterpret_cast<const wchar_t*>(bytes + entry.keyOffset);
    if (SameText(entryKey, key)) return answer(bytes + entry.valueOffset, entry.valueLength);
  }
  return FALSE;
}
