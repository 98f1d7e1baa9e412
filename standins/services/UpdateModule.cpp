// The update-description server and the package downloads.
//   GET /paypage/<product>/<file>  the document <data-dir>/<file>; "${BASE}" in it becomes
//                                  this server's https address, "${SHA256:<package>}" the
//                                  digest of that package as this server serves it.
//   GET /packages/<name>           <data-dir>/packages/<name>, with Content-Length.
// The mode "update" switches both into a faulty behaviour for tests:
//   201        the document with status 201 (a success for the client)
//   404        the document (valid JSON) with status 404
//   notjson    a 200 reply that is not JSON
//   redirect   a redirection of every request to plain http (never followed)
//   redirect-https  a redirection to this same https server (followed)
//   nolength   packages without Content-Length (chunked)
//   cut        packages announced whole, the connection closed after half the body
//   slow       packages announced whole, the first byte sent, then nothing for 30 s
//   baddigest  packages with their last byte changed; the document keeps the true digest
//   dotdot     every package is a ZIP archive with the items "ok.txt" and "../escape.txt",
//              and the document carries that archive's digest
//   overlong   a size request announces the package's true size; the download then sends
//              the package followed by 64 MiB more, without a length
//   hugesize   packages announced as 1 TiB
//   hugedoc    the document padded to 16 MiB (still valid JSON)
// The tally "package-bytes" counts the package bytes the server got to send.
#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "Modules.h"

namespace services {
namespace {

// One read into a string of the file's size: packages run to tens of MiB, and a size
// request reads them too, which a growing string stream made cost seconds.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  std::streamoff size = file.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

// A bare file name from a URL path: nothing above the data folder is ever served.
bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP archive of stored (uncompressed) items, enough for the faulty-package switch.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string archive, directory;
  // Named references rather than structured bindings: clang 14 cannot capture those in a lambda.
  for (const auto& item : items) {
    const std::string& name = item.first;
    const std::string& content = item.second;
    std::uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(archive.size());
    auto header = [&](std::string& out, bool central) {
      AppendLittleEndian(out, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) AppendLittleEndian(out, 20, 2);  // made by
      AppendLittleEndian(out, 20, 2);               // version needed
      AppendLittleEndian(out, 0, 2);                // flags
      AppendLittleEndian(out, 0, 2);                // stored
      AppendLittleEndian(out, 0, 4);                // time and date
      AppendLittleEndian(out, crc, 4);
      AppendLittleEndian(out, static_cast<std::uint32_t>(content.size()), 4);
      AppendLittleEndian(out, static_cast<std::uint32_t>(content.size()), 4);
      AppendLittleEndian(out, static_cast<std::uint32_t>(name.size()), 2);
      AppendLittleEndian(out, 0, 2);  // extra field
      if (central) {
        AppendLittleEndian(out, 0, 2);  // comment
        AppendLittleEndian(out, 0, 2);  // disk
        AppendLittleEndian(out, 0, 2);  // internal attributes
        AppendLittleEndian(out, 0, 4);  // external attributes
        AppendLittleEndian(out, offset, 4);
      }
      out += name;
    };
    header(archive, false);
    archive += content;
    header(directory, true);
  }
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  AppendLittleEndian(archive, 0x06054b50, 4);
  AppendLittleEndian(archive, 0, 4);
  AppendLittleEndian(archive, static_cast<std::uint32_t>(items.size()), 2);
  AppendLittleEndian(archive, static_cast<std::uint32_t>(items.size()), 2);
  AppendLittleEndian(archive, static_cast<std::uint32_t>(directory.size()), 4);
  AppendLittleEndian(archive, directoryOffset, 4);
  AppendLittleEndian(archive, 0, 2);
  return archive;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

constexpr std::size_t kPiece = 256 * 1024;
constexpr std::size_t kOverlongExtra = 64u << 20;
constexpr std::size_t kHugeSize = std::size_t{1} << 40;
constexpr std::size_t kHugeDocument = 16u << 20;

struct PackageSource {
  std::string bytes;  // the package when it is made in memory, else read from file
  std::ifstream file;
  std::mutex fileMutex;
  std::size_t size = 0;
  bool changeLastByte = false;

  bool Read(std::size_t offset, std::size_t length, std::string& piece) {
    if (offset > size || length > size - offset) return false;
    if (file.is_open()) {
      std::lock_guard<std::mutex> lock(fileMutex);
      piece.resize(length);
      file.seekg(static_cast<std::streamoff>(offset));
      if (!file.read(piece.data(), static_cast<std::streamsize>(length))) return false;
    } else {
      piece.assign(bytes, offset, length);
    }
    if (changeLastByte && length > 0 && offset + length == size) piece.back() ^= 0x55;
    return true;
  }
};

class UpdateService {
 public:
  UpdateService(ServerState& state, const ServerOptions& options) : state_(state), dataDir_(options.dataDir) {}

  // Hands a piece to the client and counts it as sent.
  static bool Send(ServerState& state, httplib::DataSink& sink, const std::string& piece) {
    if (!sink.write(piece.data(), piece.size())) return false;
    state.AddToTally("package-bytes", static_cast<long long>(piece.size()));
    return true;
  }

  // The bytes the document's digest is taken of: the true package unless the mode
  // replaces the package altogether.
  std::optional<std::string> PackageBytes(const std::string& name) const {
    if (state_.Mode("update") == "dotdot") return StoredZip({{"ok.txt", "inside\n"}, {"../escape.txt", "outside\n"}});
    if (!IsBareName(name)) return std::nullopt;
    return ReadFile(dataDir_ + "/packages/" + name);
  }

  bool Redirected(const httplib::Request& request, httplib::Response& response) const {
    std::string mode = state_.Mode("update");
    std::string host = request.get_header_value("Host");
    if (mode == "redirect") {
      response.set_redirect("http://" + host + request.path);
      return true;
    }
    if (mode == "redirect-https" && !request.has_param("hop")) {
      response.set_redirect("https://" + host + request.path + "?hop=1");
      return true;
    }
    return false;
  }

  void ServeDocument(const httplib::Request& request, httplib::Response& response) const {
    if (Redirected(request, response)) return;
    std::string mode = state_.Mode("update");
    if (mode == "notjson") {
      response.set_content("<html><body>Service unavailable</body></html>", "text/html");
      return;
    }
    std::string name = request.matches[2];
    auto document = IsBareName(name) ? ReadFile(dataDir_ + "/" + name) : std::nullopt;
    if (!document) {
      response.status = 404;
      response.set_content("{\"error\":\"no such document\"}", "application/json");
      return;
    }
    std::string text = std::regex_replace(*document, std::regex(R"(\$\{BASE\})"), "https://" + request.get_header_value("Host"));
    std::smatch digest;
    while (std::regex_search(text, digest, std::regex(R"(\$\{SHA256:([^}]*)\})"))) {
      auto bytes = PackageBytes(digest[1]);
      text.replace(digest.position(0), digest.length(0), bytes ? Sha256Hex(*bytes) : std::string());
    }
    if (mode == "hugedoc" && text.starts_with("{"))
      text = "{\"padding\":\"" + std::string(kHugeDocument, 'x') + "\"," + text.substr(1);
    response.status = mode == "201" ? 201 : mode == "404" ? 404 : 200;
    response.set_content(text, "application/json; charset=utf-8");
  }

  // A package as served: the file read a piece at a time, as a real server sends it. Read
  // whole for every request (a size request too), a package of tens of MiB cost more in
  // memory faults than in sending.
  std::shared_ptr<PackageSource> OpenPackage(const std::string& name) const {
    std::string mode = state_.Mode("update");
    auto source = std::make_shared<PackageSource>();
    if (mode == "dotdot") {
      source->bytes = StoredZip({{"ok.txt", "inside\n"}, {"../escape.txt", "outside\n"}});
      source->size = source->bytes.size();
      return source;
    }
    if (!IsBareName(name)) return nullptr;
    source->file.open(dataDir_ + "/packages/" + name, std::ios::binary | std::ios::ate);
    if (!source->file) return nullptr;
    std::streamoff size = source->file.tellg();
    if (size < 0) return nullptr;
    source->size = static_cast<std::size_t>(size);
    source->changeLastByte = mode == "baddigest";
    return source;
  }

  void ServePackage(const httplib::Request& request, httplib::Response& response) const {
    if (Redirected(request, response)) return;
    auto source = OpenPackage(request.matches[1]);
    if (!source) {
      response.status = 404;
      return;
    }
    std::string mode = state_.Mode("update");
    ServerState& state = state_;
    const char* type = "application/octet-stream";
    if (mode == "nolength" || (mode == "overlong" && request.method != "HEAD")) {
      std::size_t extra = mode == "overlong" ? kOverlongExtra : 0;
      response.set_chunked_content_provider(type, [source, extra, &state](std::size_t offset, httplib::DataSink& sink) {
        std::string piece;
        if (offset >= source->size + extra) sink.done();
        else if (offset >= source->size) return Send(state, sink, std::string(std::min(kPiece, source->size + extra - offset), 'z'));
        else return source->Read(offset, std::min(kPiece, source->size - offset), piece) && Send(state, sink, piece);
        return true;
      });
      return;
    }
    if (mode == "hugesize") {
      response.set_content_provider(kHugeSize, type, [&state](std::size_t, std::size_t length, httplib::DataSink& sink) {
        return Send(state, sink, std::string(std::min(length, kPiece), 'z'));
      });
      return;
    }
    // The whole length is announced; "cut" and "slow" then fall short of it.
    response.set_content_provider(source->size, type, [source, mode, &state](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      std::size_t chunk = std::min(length, kPiece);
      if (mode == "cut") {
        if (offset >= source->size / 2) return false;
        chunk = std::min(chunk, source->size / 2 - offset);
      }
      if (mode == "slow" && offset >= 1) {
        for (int i = 0; i < 300 && sink.is_writable(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
      }
      if (mode == "slow") chunk = 1;
      std::string piece;
      return source->Read(offset, chunk, piece) && Send(state, sink, piece);
    });
  }

 private:
  ServerState& state_;
  std::string dataDir_;
};

}  // namespace

void RegisterUpdate(httplib::Server& server, ServerState& state, const ServerOptions& options) {
  auto service = std::make_shared<UpdateService>(state, options);
  server.Get(R"(/paypage/([^/]+)/([^/]+))", [service, &state](const httplib::Request& request, httplib::Response& response) {
    state.Record(request);
    service->ServeDocument(request, response);
  });
  server.Get(R"(/packages/([^/]+))", [service, &state](const httplib::Request& request, httplib::Response& response) {
    state.Record(request);
    service->ServePackage(request, response);
  });
}

}  // namespace services
