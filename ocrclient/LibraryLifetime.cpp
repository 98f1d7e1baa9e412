// libcurl's process-wide initialisation lives as long as the library is loaded: it is
// made when scribon is loaded and ended when scribon is unloaded, before any host
// thread could race another library's first use of libcurl.
#include <curl/curl.h>

namespace {

struct CurlForTheLibrary {
  CurlForTheLibrary() { curl_global_init(CURL_GLOBAL_ALL); }
  ~CurlForTheLibrary() { curl_global_cleanup(); }
  CurlForTheLibrary(const CurlForTheLibrary&) = delete;
  CurlForTheLibrary& operator=(const CurlForTheLibrary&) = delete;
};

const CurlForTheLibrary kCurl;

}  // namespace
