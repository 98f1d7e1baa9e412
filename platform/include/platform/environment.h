// Environment variables with the Windows functions. The Windows folder variables a
// caller may ask for stand for their Linux places when the environment does not
// set them itself: TEMP and TMP for $TMPDIR or /tmp, APPDATA and LOCALAPPDATA for
// the configuration folder, USERPROFILE for $HOME. Values are UTF-8 in the
// environment and wide (or ANSI) text here.
#pragma once

#include "platform/wintypes.h"

#define ERROR_ENVVAR_NOT_FOUND 203L

// The value's length without the terminator, or the size needed with it when the
// buffer is too small; 0 with ERROR_ENVVAR_NOT_FOUND when there is no such variable.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Replaces each %NAME% by its value (unknown names stay as written); returns the
// size needed with the terminator, whether or not it fitted.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);
// The program's command line, its arguments quoted as Windows quotes them.
LPWSTR GetCommandLineW();

#define GetEnvironmentVariable GetEnvironmentVariableW
#define SetEnvironmentVariable SetEnvironmentVariableW
#define ExpandEnvironmentStrings ExpandEnvironmentStringsW
#define GetCommandLine GetCommandLineW
