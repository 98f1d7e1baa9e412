// Integrity of downloaded packages and installers: their SHA-256 must equal the
// digest that the update description publishes beside their address.
#pragma once

#include <string>

// Lower-case hexadecimal SHA-256 of a file's bytes, empty when it cannot be read.
std::string Sha256OfFile(const std::wstring& path);
// False for an empty or malformed expected digest: an unpublished digest installs nothing.
bool VerifyPackageDigest(const std::wstring& path, const std::string& expectedSha256);
