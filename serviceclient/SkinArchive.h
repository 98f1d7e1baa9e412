// The skin archive of the service client's windows, embedded in this library.
#pragma once

namespace Talk2Svr {

// Hands this library's archive ("DATA" 108) to the window toolkit; false when the
// resource is missing or is no archive.
bool UseHelmclientSkinArchive();

}  // namespace Talk2Svr
