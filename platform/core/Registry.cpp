/*
 * Provides the Windows registry calls on top of one text file per root key. An open handle holds
 * just a root index and a path, kept in a table behind a mutex; the keys and values live on disk,
 * and each read or change parses the root's file afresh. A call goes through Resolve, which turns
 * handle and subkey into a Target, then Fault, which lets a test hook fail it, and then LoadTree
 * for reads or ChangeTree for writes. ChangeTree holds a file lock from load to save, so that
 * writers which take the lock do not lose each other's changes.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "StoreFile.h"
#include "platform/codepage.h"
#include "platform/partfile.h"
#include "platform/paths.h"

using namespace platform;

namespace {

// The tree is the user's own, and each write reaches the disk before it replaces the file.
constexpr PartFileOptions kRegistryWrite{0600, true};

// ---- The tree ----

struct RegistryValue {
  // Keeps the spelling given by the caller; the map key beside it holds the folded form used for
  // lookup.
  std::wstring name;
  DWORD type = REG_NONE;
  std::wstring text;  // string types
  std::string bytes;  // every other type
};

// Owns its subkeys through unique_ptr, so pointers from Find and references from MakePath stay
// valid while siblings are added, but not after the key or the tree above it is destroyed.
struct RegistryKey {
  std::wstring name;
  std::map<std::wstring, std::unique_ptr<RegistryKey>> subkeys;  // by folded name
  std::map<std::wstring, RegistryValue> values;                   // by folded name
};

// Decides which member of RegistryValue is in use and how it is written to the file: text as a
// quoted string, the rest as hex. Writer, parser and size reports must agree on this choice.
bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Lowers A to Z and nothing else, so "ZROCR" and "zrocr" name the same key, while letters outside
// ASCII still differ by case. The result does not depend on the locale, which keeps lookups the
// same between runs.
std::wstring Fold(std::wstring_view name) {
  std::wstring folded(name);
  for (wchar_t& character : folded)
    if (character >= L'A' && character <= L'Z') character = static_cast<wchar_t>(character + 32);
  return folded;
}

using KeyPath = std::vector<std::wstring>;

// Walks down one folded part at a time and returns null at the first part that is missing. An
// empty path gives the root itself, so operations directly on a root handle need no special case.
RegistryKey* Find(RegistryKey& root, const KeyPath& path) {
  RegistryKey* key = &root;
  for (const auto& part : path) {
    auto found = key->subkeys.find(Fold(part));
    if (found == key->subkeys.end()) return nullptr;
    key = found->second.get();
  }
  return key;
}

// ---- The file: one line per key header and per value ----
//   ["Software" "ZROCR"]
//   "Title"=1:"text with \"escapes\""
//   "Count"=4:0a000000

std::string Quote(std::wstring_view text) {
  // Escapes line breaks as well as quotes, because ParseInto splits the file at each '\n' before
  // it looks at quoting. Zero characters, which separate the strings of a REG_MULTI_SZ, become \0.
  // Working on UTF-8 bytes is sound here, since the bytes of a multi-byte character never equal an
  // ASCII quote or backslash.
  std::string quoted = "\"";
  for (char byte : WideToUtf8(text)) {
    switch (byte) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\0': quoted += "\\0"; break;
      default: quoted.push_back(byte);
    }
  }
  return quoted + "\"";
}

// Reads a quoted string at position; false when the text there is not one.
bool Unquote(const std::string& line, size_t& position, std::wstring& text) {
  if (position >= line.size() || line[position] != '"') return false;
  std::string raw;
  // On success position ends just past the closing quote, where the caller goes on reading. If the
  // line ends first the result is false and text is left untouched, though position has moved.
  for (++position; position < line.size(); ++position) {
    char byte = line[position];
    if (byte == '"') {
      ++position;
      text = Utf8ToWide(raw);
      return true;
    }
    if (byte == '\\' && position + 1 < line.size()) {
      char escaped = line[++position];
      // An escaped character other than n, r or 0 stands for itself, which covers \" and \\.
      raw.push_back(escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == '0' ? '\0' : escaped);
    } else {
      raw.push_back(byte);
    }
  }
  return false;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The bytes are taken as unsigned char so that the shift gives an index from 0 to 15; a negative
  // char would index before the table. Byte 0x0a becomes "0a".
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

// Reverses Hex, and also takes upper-case digits. An odd length or a character that is no hex
// digit gives nullopt, while empty input gives an empty string, so a value with no data survives a
// save and load.
std::optional<std::string> Unhex(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    // Both digits are checked before they are combined, since -1 marks a bad one. For "0a" they
    // are 0 and 10, giving byte 10.
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

// Writes a key's header, its values and then its subkeys, each subkey under a header with its full
// path. Keys without values still get a header, or they would vanish at the next load. The root's
// header is "[]". Since both maps are ordered by folded name, equal trees give equal files.
void SerializeKey(const RegistryKey& key, KeyPath& path, std::string& out) {
  out += "[";
  for (size_t i = 0; i < path.size(); ++i) out += (i ? " " : "") + Quote(path[i]);
  out += "]\n";
  for (const auto& [folded, value] : key.values) {
    out += Quote(value.name) + "=" + std::to_string(value.type) + ":";
    out += IsTextType(value.type) ? Quote(value.text) : Hex(value.bytes);
    out += "\n";
  }
  for (const auto& [folded, subkey] : key.subkeys) {
    // One path vector serves the whole recursion: each level adds its own name and removes it
    // again, so the caller gets the path back unchanged.
    path.push_back(subkey->name);
    SerializeKey(*subkey, path, out);
    path.pop_back();
  }
}

// Returns the key at path and makes the missing parts on the way. An existing key keeps its first
// spelling, even if path writes it in another case. The created flag is set when at least one part
// was made and is not cleared otherwise, so the caller must start it at false.
RegistryKey& MakePath(RegistryKey& root, const KeyPath& path, bool* created = nullptr) {
  RegistryKey* key = &root;
  for (const auto& part : path) {
    auto& slot = key->subkeys[Fold(part)];
    if (!slot) {
      slot = std::make_unique<RegistryKey>();
      slot->name = part;
      if (created) *created = true;
    }
    key = slot.get();
  }
  return *key;
}

// Lines that cannot be read are skipped: a damaged line loses that line only.
void ParseInto(RegistryKey& root, const std::string& content) {
  // Values that come before the first header belong to the root.
  RegistryKey* current = &root;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    // The last line may lack its '\n'; it is then read up to the end of the content.
    std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? content.size() : end + 1;
    // Allows for files saved with CRLF line ends; a '\r' inside a value is written as an escape
    // and is not affected.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      KeyPath path;
      size_t position = 1;
      std::wstring part;
      bool valid = true;
      while (position < line.size() && line[position] != ']') {
        if (line[position] == ' ') {
          ++position;
          continue;
        }
        // Resolve splits paths at backslashes and refuses empty names, so a key with such a name
        // could not be reached through the API. The header is refused instead.
        if (!Unquote(line, position, part) || part.empty() || part.find(L'\\') != std::wstring::npos) {
          valid = false;
          break;
        }
        path.push_back(part);
      }
      // A header needs its closing bracket to count. After a bad one current is null, so the
      // values below it are skipped up to the next good header and do not land in the key before
      // it.
      current = valid && position < line.size() ? &MakePath(root, path) : nullptr;
      continue;
    }
    RegistryValue value;
    size_t position = 0;
    // An empty value name is accepted, unlike an empty key name. The test of current comes first,
    // as there may be no key to receive the value.
    if (!current || !Unquote(line, position, value.name) || position >= line.size() || line[position] != '=') continue;
    size_t colon = line.find(':', position);
    if (colon == std::string::npos) continue;
    try {
      // std::stoul throws when there is no number or it is out of range; the catch turns that into
      // a skipped line. In "Count"=4:0a000000 the text between '=' and ':' gives type 4.
      value.type = static_cast<DWORD>(std::stoul(line.substr(position + 1, colon - position - 1)));
    } catch (const std::exception&) {
      continue;
    }
    position = colon + 1;
    if (IsTextType(value.type)) {
      if (!Unquote(line, position, value.text)) continue;
    } else {
      auto bytes = Unhex(std::string_view(line).substr(position));
      if (!bytes) continue;
      value.bytes = *bytes;
    }
    // If a name occurs twice under a key, in whatever case, the later line wins.
    current->values[Fold(value.name)] = std::move(value);
  }
}

// ---- Roots and open keys ----

struct RootInfo {
  HKEY handle;
  const wchar_t* name;
};

// The index into this array is the root number used in Target, OpenKey and TreeFile. The name also
// becomes the file name, so changing it would leave the stored tree behind.
const RootInfo kRoots[] = {
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, L"HKEY_USERS"},
};

// Records where the key is, not a pointer to it, since no tree stays in memory between calls. If
// the key is deleted, the handle yields ERROR_KEY_DELETED; if a key is made again at the same
// path, the handle works again.
struct OpenKey {
  size_t root = 0;
  KeyPath path;
};

// State shared by the threads of the process; hold lock for access to the other members. It guards
// handles and the hook, while the files have their own FileWriteLock.
struct Registry {
  std::mutex lock;
  std::map<HKEY, OpenKey> openKeys;
  std::uintptr_t nextHandle = 0x1000;
  RegistryFaultHook faultHook;
};

// The object is never deleted, so registry calls made from static destructors at exit still find
// it. Initialization of the local static is thread-safe.
Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

std::string TreeFile(size_t root) {
  return WideToUtf8(PathJoin(PathJoin(GetConfigFolder(), L"zrocr-registry"), std::wstring(kRoots[root].name) + L".reg"));
}

// When the file cannot be read, the tree is empty: the root is there, but has no keys or values.
RegistryKey LoadTree(size_t root) {
  RegistryKey tree;
  if (auto content = ReadWholeFile(TreeFile(root))) ParseInto(tree, *content);
  return tree;
}

// Writes the whole tree, so the caller must hold the file lock since before it loaded that tree;
// ChangeTree does both.
LONG SaveTree(size_t root, const RegistryKey& tree) {
  std::string content;
  KeyPath path;
  SerializeKey(tree, path, content);
  return WriteWholeFile(TreeFile(root), content, kRegistryWrite) ? ERROR_SUCCESS : static_cast<LONG>(GetLastError());
}

// A request resolved to its root and full path, or the error it meets first.
struct Target {
  LONG error = ERROR_SUCCESS;
  size_t root = 0;
  KeyPath path;
  // For an open "Software" and the subkey "ZROCR\Scan", path has three parts and baseDepth is 1.
  // Base() then gives "Software", which lets callers tell a deleted open key from a subkey that
  // was never there.
  size_t baseDepth = 0;  // the part of path that names the open key itself
  KeyPath Base() const { return KeyPath(path.begin(), path.begin() + baseDepth); }
};

// Root handles are matched first and need no lock. Other handles are looked up in the table, and
// the path is copied while the lock is held, as another thread may close the handle right after.
// This checks the form of the path, not whether the key exists.
Target Resolve(HKEY key, std::wstring_view subKey) {
  Target target;
  bool found = false;
  for (size_t i = 0; i < std::size(kRoots); ++i) {
    if (kRoots[i].handle == key) {
      target.root = i;
      found = true;
    }
  }
  if (!found) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto open = registry.openKeys.find(key);
    if (open == registry.openKeys.end()) {
      target.error = ERROR_INVALID_HANDLE;
      return target;
    }
    target.root = open->second.root;
    target.path = open->second.path;
  }
  target.baseDepth = target.path.size();
  if (!subKey.empty() && subKey.front() == L'\\') {
    target.error = ERROR_BAD_PATHNAME;
    return target;
  }
  // Splits at backslashes: "a\b" adds two parts. One trailing backslash is harmless, as "a\" ends
  // the loop after "a".
  size_t start = 0;
  while (start < subKey.size()) {
    size_t end = subKey.find(L'\\', start);
    std::wstring_view part = subKey.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    if (part.empty()) {
      if (end != std::wstring_view::npos) {  // "a\\b": an empty name inside the path
        target.error = ERROR_BAD_PATHNAME;
        return target;
      }
      break;
    }
    target.path.emplace_back(part);
    if (end == std::wstring_view::npos) break;
    start = end + 1;
  }
  return target;
}

std::wstring FullPath(const Target& target) {
  std::wstring path = kRoots[target.root].name;
  for (const auto& part : target.path) path += L"\\" + part;
  return path;
}

// Asks the test hook for an error to report in place of doing the operation; without a hook, or
// when it returns ERROR_SUCCESS, the call goes on. Callers run it after Resolve and before the
// tree is touched, so an injected failure changes nothing on disk.
LONG Fault(const char* operation, const Target& target) {
  RegistryFaultHook hook;
  {
    std::lock_guard guard(TheRegistry().lock);
    // The hook is copied under the lock and called after it is released. The mutex is not
    // recursive, so a hook that itself used the registry would deadlock otherwise.
    hook = TheRegistry().faultHook;
  }
  if (!hook) return ERROR_SUCCESS;
  std::wstring name;
  for (const char* c = operation; *c; ++c) name.push_back(static_cast<wchar_t>(*c));
  return hook(name, FullPath(target));
}

HKEY NewHandle(const Target& target) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  HKEY handle = reinterpret_cast<HKEY>(registry.nextHandle);
  // Handles count up from 0x1000 in steps of 4 and are not reused, so a closed handle does not
  // come to mean another key.
  registry.nextHandle += 4;
  registry.openKeys[handle] = OpenKey{target.root, target.path};
  return handle;
}

// Runs a change on the tree of a target under the file's lock, then saves it.
template <typename Change>
LONG ChangeTree(const Target& target, Change change) {
  // The change returns an error code and sets changed if the tree must be saved. It can run twice,
  // first on an empty trial tree and then on the loaded one, so it must give the same result each
  // time: it must not move out of its captures, and must reset what it reports.
  std::string file = TreeFile(target.root);
  std::wstring folder = PathFolder(Utf8ToWide(file));
  // A tree without its folder has no file and holds nothing: a change that finds
  // nothing to delete there makes no folder either.
  if (!PathIsDirectoryW(folder.c_str())) {
    RegistryKey empty;
    bool changed = false;
    LONG result = change(empty, changed);
    // Deleting from a missing tree ends here with its error. Creating a key or setting a value on
    // a root sets changed, and goes on to make the folder and run again on the real tree.
    if (result != ERROR_SUCCESS || !changed) return result;
  }
  if (!CreateFolderTree(folder)) return ERROR_ACCESS_DENIED;
  FileWriteLock lock(file);
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  // Loaded after the lock is held; a tree read earlier could miss another process's save and then
  // overwrite it.
  RegistryKey tree = LoadTree(target.root);
  bool changed = false;
  LONG result = change(tree, changed);
  // On an error the altered tree is simply dropped, so a failed change leaves the file as it was.
  if (result != ERROR_SUCCESS || !changed) return result;
  return SaveTree(target.root, tree);
}

LONG OpenKeyAt(HKEY key, std::wstring_view subKey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Target target = Resolve(key, subKey);
  if (target.error != ERROR_SUCCESS) return target.error;
  if (LONG fault = Fault("open", target)) return fault;
  RegistryKey tree = LoadTree(target.root);
  // The open key is checked before the full path, so that a deleted base gives ERROR_KEY_DELETED
  // and a missing subkey gives ERROR_FILE_NOT_FOUND.
  if (!Find(tree, target.Base())) return ERROR_KEY_DELETED;
  if (!Find(tree, target.path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(target);
  return ERROR_SUCCESS;
}

LONG CreateKeyAt(HKEY key, std::wstring_view subKey, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Target target = Resolve(key, subKey);
  if (target.error != ERROR_SUCCESS) return target.error;
  if (LONG fault = Fault("create", target)) return fault;
  bool created = false;
  LONG status = ChangeTree(target, [&](RegistryKey& tree, bool& changed) -> LONG {
    // Must come before MakePath, which would otherwise bring a deleted open key back to life.
    if (!Find(tree, target.Base())) return ERROR_KEY_DELETED;
    // Clears what the trial run on the empty tree may have set. Without this, a key that exists in
    // the real tree could be reported as new.
    created = false;
    MakePath(tree, target.path, &created);
    changed = created;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(target);
  return ERROR_SUCCESS;
}

// Turns the caller's bytes into a stored value. Text arrives as wchar_t; its size
// counts UTF-16 units, and reading stops at the terminator (or at the second one
// for REG_MULTI_SZ) so that a size given in either unit reads the right text.
RegistryValue MakeValue(std::wstring_view name, DWORD type, const BYTE* data, DWORD size, bool ansi) {
  RegistryValue value;
  value.name = name;
  value.type = type;
  if (!IsTextType(type)) {
    // With null data the size is ignored and the value is stored empty.
    value.bytes.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    return value;
  }
  if (!data) return value;
  if (ansi) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t end = type == REG_MULTI_SZ ? text.find(std::string("\0\0", 2)) : text.find('\0');
    // For REG_MULTI_SZ one zero is kept after the last string: "a\0b\0\0" is stored as "a\0b\0",
    // and CopyValue adds the final zero again.
    if (end != std::string::npos) text.resize(type == REG_MULTI_SZ ? end + 1 : end);
    value.text = AnsiToWide(text);
    return value;
  }
  const wchar_t* characters = reinterpret_cast<const wchar_t*>(data);
  // The limit counts UTF-16 units of two bytes, and a character above 0xFFFF uses two of them.
  // L"abc" with size 8 gives a limit of 4: three letters are taken and the zero ends the loop.
  // With size 16 the limit is 8, but the same zero stops it.
  size_t limit = size / 2, units = 0;
  for (size_t i = 0;; ++i) {
    wchar_t character = characters[i];
    size_t width = static_cast<unsigned int>(character) > 0xFFFF ? 2 : 1;
    if (units + width > limit) break;
    // In a REG_MULTI_SZ a zero after a non-zero character ends one string and is stored; a zero at
    // the start or after another zero ends the list.
    if (character == 0 && (type != REG_MULTI_SZ || value.text.empty() || value.text.back() == 0)) break;
    value.text.push_back(character);
    units += width;
  }
  if (type == REG_MULTI_SZ) {
    while (!value.text.empty() && value.text.back() == 0) value.text.pop_back();
    // Exactly one zero is left at the end, however the list was terminated, so an empty list is
    // stored as a single zero.
    value.text.push_back(0);
  }
  return value;
}

LONG SetValueAt(HKEY key, RegistryValue value) {
  Target target = Resolve(key, L"");
  if (target.error != ERROR_SUCCESS) return target.error;
  if (LONG fault = Fault("set", target)) return fault;
  return ChangeTree(target, [&](RegistryKey& tree, bool& changed) -> LONG {
    RegistryKey* found = Find(tree, target.path);
    if (!found) return ERROR_KEY_DELETED;
    // The value is copied, not moved, because ChangeTree may run this twice.
    found->values[Fold(value.name)] = value;
    changed = true;
    return ERROR_SUCCESS;
  });
}

// Runs a read of an open key on the tree as it is now.
template <typename Read>
LONG ReadOpenKey(HKEY key, const char* operation, Read read) {
  // The key passed to read belongs to a tree that dies with this call, so read must copy out what
  // it needs. No file lock is taken and nothing is saved.
  Target target = Resolve(key, L"");
  if (target.error != ERROR_SUCCESS) return target.error;
  if (LONG fault = Fault(operation, target)) return fault;
  RegistryKey tree = LoadTree(target.root);
  RegistryKey* found = Find(tree, target.path);
  if (!found) return ERROR_KEY_DELETED;
  return read(*found);
}

// A stored value, copied into the caller's buffer.
LONG CopyValue(const RegistryKey& found, std::wstring_view name, LPDWORD type, LPBYTE data, LPDWORD size, bool ansi) {
  auto value = found.values.find(Fold(name));
  if (value == found.values.end()) return ERROR_FILE_NOT_FOUND;
  const RegistryValue& stored = value->second;
  // Set before any size check, so the caller learns the type even when the call ends in
  // ERROR_MORE_DATA.
  if (type) *type = stored.type;

  // What goes into the buffer, and the size reported for it.
  std::string bytes;
  DWORD reported = 0;
  if (!IsTextType(stored.type)) {
    bytes = stored.bytes;
    reported = static_cast<DWORD>(bytes.size());
  } else if (ansi) {
    bytes = WideToAnsi(stored.text);
    bytes.push_back('\0');
    reported = static_cast<DWORD>(bytes.size());
  } else {
    // The buffer receives whole wchar_t characters with a terminator, but the reported size counts
    // UTF-16 units at two bytes each: "abc" reports 8.
    std::wstring text = stored.text + L'\0';
    bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    reported = static_cast<DWORD>(Utf16Length(text) * 2);
  }
  // The capacity is saved before *size is overwritten. A null data pointer then makes this a pure
  // size query, and a buffer that is too small also gets the reported size back.
  if (!size) return ERROR_SUCCESS;
  DWORD capacity = *size;
  *size = reported;
  if (!data) return ERROR_SUCCESS;
  if (bytes.size() > capacity) return ERROR_MORE_DATA;
  std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

LONG QueryValueAt(HKEY key, std::wstring_view name, LPDWORD type, LPBYTE data, LPDWORD size, bool ansi) {
  // Without a size there is no way to know how much room data has.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  return ReadOpenKey(key, "query",
                     [&](const RegistryKey& found) { return CopyValue(found, name, type, data, size, ansi); });
}

LONG DeleteValueAt(HKEY key, std::wstring_view name) {
  Target target = Resolve(key, L"");
  if (target.error != ERROR_SUCCESS) return target.error;
  if (LONG fault = Fault("delete-value", target)) return fault;
  return ChangeTree(target, [&](RegistryKey& tree, bool& changed) -> LONG {
    RegistryKey* found = Find(tree, target.path);
    if (!found) return ERROR_KEY_DELETED;
    // When nothing was erased, changed stays false and the file is not rewritten.
    changed = found->values.erase(Fold(name)) > 0;
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG DeleteKeyAt(HKEY key, std::wstring_view subKey) {
  Target target = Resolve(key, subKey);
  if (target.error != ERROR_SUCCESS) return target.error;
  // An empty subkey on an opened key passes this test and deletes that key itself. The test also
  // ensures that path has a last part to cut off below.
  if (target.path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
  if (LONG fault = Fault("delete-key", target)) return fault;
  return ChangeTree(target, [&](RegistryKey& tree, bool& changed) -> LONG {
    KeyPath parentPath(target.path.begin(), target.path.end() - 1);
    RegistryKey* parent = Find(tree, parentPath);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto found = parent->subkeys.find(Fold(target.path.back()));
    if (found == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    // A key with subkeys is refused, so callers must delete from the bottom up. The key's own
    // values go with it.
    if (!found->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(found);
    changed = true;
    return ERROR_SUCCESS;
  });
}

std::wstring Wide(LPCSTR text) { return AnsiToWide(ViewOrEmpty(text)); }

}  // namespace

// The options and access arguments are ignored here and in the other open and create calls, so a
// handle opened for reading can also be used to write.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  return OpenKeyAt(key, ViewOrEmpty(subKey), result);
}
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  return OpenKeyAt(key, Wide(subKey), result);
}
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition) {
  return CreateKeyAt(key, ViewOrEmpty(subKey), result, disposition);
}
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition) {
  return CreateKeyAt(key, Wide(subKey), result, disposition);
}

LSTATUS RegCloseKey(HKEY key) {
  // Roots are not in the handle table; closing one succeeds and does nothing. Closing another
  // handle a second time gives ERROR_INVALID_HANDLE.
  for (const auto& root : kRoots)
    if (root.handle == key) return ERROR_SUCCESS;
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  return registry.openKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  return SetValueAt(key, MakeValue(ViewOrEmpty(valueName), type, data, dataSize, false));
}
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  // Both the name and the text data are converted from the ANSI code page; other data types are
  // stored byte for byte.
  return SetValueAt(key, MakeValue(Wide(valueName), type, data, dataSize, true));
}
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return QueryValueAt(key, ViewOrEmpty(valueName), type, data, dataSize, false);
}
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return QueryValueAt(key, Wide(valueName), type, data, dataSize, true);
}
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) { return DeleteValueAt(key, ViewOrEmpty(valueName)); }
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) { return DeleteValueAt(key, Wide(valueName)); }
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKeyAt(key, ViewOrEmpty(subKey)); }
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKeyAt(key, Wide(subKey)); }

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR, LPDWORD, FILETIME*) {
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  return ReadOpenKey(key, "enum", [&](const RegistryKey& found) -> LONG {
    if (index >= found.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    // The index follows the folded-name order of the tree as loaded for this call. If a key is
    // deleted between two calls, later ones move down by one, so a loop that deletes as it goes
    // would skip keys.
    auto item = std::next(found.subkeys.begin(), index);
    const std::wstring& subkeyName = item->second->name;
    // On input the length includes room for the terminator, on output it does not: "ZROCR" needs 6
    // and reports 5. If the room is too small, neither argument is changed.
    if (subkeyName.size() + 1 > *nameLength) return ERROR_MORE_DATA;
    subkeyName.copy(name, subkeyName.size());
    name[subkeyName.size()] = 0;
    *nameLength = static_cast<DWORD>(subkeyName.size());
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime) {
  return ReadOpenKey(key, "query-info", [&](const RegistryKey& found) -> LONG {
    // Keys carry no class, security or time here.
    if (keyClass && classLength && *classLength > 0) keyClass[0] = 0;
    if (classLength) *classLength = 0;
    if (maxClassLength) *maxClassLength = 0;
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    if (lastWriteTime) *lastWriteTime = FILETIME{};
    DWORD longestName = 0, longestValueName = 0, largestValue = 0;
    for (const auto& [folded, subkey] : found.subkeys)
      longestName = std::max(longestName, static_cast<DWORD>(Utf16Length(subkey->name)));
    for (const auto& [folded, value] : found.values) {
      longestValueName = std::max(longestValueName, static_cast<DWORD>(Utf16Length(value.name)));
      // Uses the same measure as CopyValue, terminator included, so "abc" counts as 8. The name
      // lengths above leave the terminator out.
      const DWORD size = IsTextType(value.type) ? static_cast<DWORD>((Utf16Length(value.text) + 1) * 2)
                                                : static_cast<DWORD>(value.bytes.size());
      largestValue = std::max(largestValue, size);
    }
    if (subKeys) *subKeys = static_cast<DWORD>(found.subkeys.size());
    if (maxSubKeyLength) *maxSubKeyLength = longestName;
    if (values) *values = static_cast<DWORD>(found.values.size());
    if (maxValueNameLength) *maxValueNameLength = longestValueName;
    if (maxValueLength) *maxValueLength = largestValue;
    return ERROR_SUCCESS;
  });
}

std::string RegistryTreeFile(HKEY root) {
  for (size_t index = 0; index < std::size(kRoots); ++index)
    if (kRoots[index].handle == root) return TreeFile(index);
  // A handle that is not one of the roots gives an empty string, even if it is an open key.
  return {};
}

// An empty hook switches fault injection off.
void SetRegistryFaultHookForTesting(RegistryFaultHook hook) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.faultHook = std::move(hook);
}
