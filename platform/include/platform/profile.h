// The ini profile functions. Section and key names match without regard to case;
// values keep their case. The file is read fresh on every call (there is no cache to
// flush), created on the first write, and every write replaces it atomically (a temp
// file renamed into place) under a lock that other threads and processes respect.
// Contents are in the ANSI code page (936); a missing or garbled file reads as empty
// where it cannot be parsed, and lines that are not understood are kept on rewrite.
#pragma once

#include <string>

#include "platform/wintypes.h"

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText, LPSTR returned,
                               DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultText, LPWSTR returned,
                               DWORD size, LPCWSTR fileName);
// Leading digits of the value (with a sign, or 0x for hexadecimal); 0 when there
// are none; the default when the key is missing or empty.
UINT GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName);
UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName);
// The number GetPrivateProfileInt makes of a value already read, for callers that read
// a whole section at once.
UINT ProfileIntFromText(const std::wstring& value, INT defaultValue);
// A null key deletes the section; a null value deletes the key.
BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR text, LPCSTR fileName);
BOOL WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR text, LPCWSTR fileName);
// "key=value" lines of a section, each ended by a null, the list by a second null.
DWORD GetPrivateProfileSectionA(LPCSTR appName, LPSTR returned, DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileSectionW(LPCWSTR appName, LPWSTR returned, DWORD size, LPCWSTR fileName);
// Replaces a section's lines with the given null-separated "key=value" list.
BOOL WritePrivateProfileSectionA(LPCSTR appName, LPCSTR text, LPCSTR fileName);
BOOL WritePrivateProfileSectionW(LPCWSTR appName, LPCWSTR text, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR returned, DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName);

#define GetPrivateProfileString GetPrivateProfileStringW
#define GetPrivateProfileInt GetPrivateProfileIntW
#define WritePrivateProfileString WritePrivateProfileStringW
#define GetPrivateProfileSection GetPrivateProfileSectionW
#define WritePrivateProfileSection WritePrivateProfileSectionW
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesW
