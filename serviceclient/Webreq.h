// The library's one binding of webreq: loaded once by Init, its entry points looked
// up by name where they are called, from any of the library's threads.
#pragma once

#include <string>

#include "webreq/webreq.h"

namespace Talk2Svr {

bool LoadWebreqLibrary(const std::string& path);

// The entry point's address, or null when webreq or the name is missing.
void* LookupWebreq(const std::string& name);

template <typename EntryPoint>
EntryPoint WebreqEntry(const char* name) {
  return reinterpret_cast<EntryPoint>(LookupWebreq(name));
}

// A request callback for requests whose answer nobody reads.
void IgnoreWebreqReply(void* user, bool succeeded, std::int32_t status, const char* text);

// The text as a query value through webreq's encoder; empty without the encoder.
std::string UrlEncodeWithWebreq(const std::string& text);

}  // namespace Talk2Svr
