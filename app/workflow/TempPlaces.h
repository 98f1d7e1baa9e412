// The temporary and cache places of the recognition workflows: GUID names, the
// fresh page folder that everything made from one source goes into, the
// program's cache folder, and the file digest that names cached copies.
#pragma once

#include <string>

#include "platform/wintypes.h"

// "{XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX}": upper-case hexadecimal except the
// third group, which is lower-case.
std::wstring FormatGuidText(const GUID& guid);

// A new GUID in that form, or "" when none could be made.
std::wstring GetNewGUID();

// A new page folder ("ZROCR/{GUID}/") below this run's temp folder, or below the
// private temp folder when the run has none, followed by the base name of `path`
// and "_". The folder is this user's alone; when the "ZROCR" or GUID folder cannot
// be made the prefix falls back to that temp folder itself, and "" is returned
// when even that is missing.
std::wstring GetOutFile_PngName(const std::wstring& path);

// The cache folder: programFolder + "/temp/", created when missing; "" when it
// cannot be created.
std::wstring GetMD5_SaveFilePath(const std::wstring& programFolder);

// The MD5 of the file's bytes as 32 lower-case hexadecimal digits; "" when the
// file cannot be opened or read to its end.
std::wstring GetFileMd5(const std::wstring& path);

// Deletes the files of one run made under a page prefix (their names hold the
// prefix's last part, Docwright's page documents included), then the prefix's
// folder when nothing else is left in it. Only the run's own names are
// touched, since a prefix may fall back to the private temp folder itself.
void DeletePageFiles(const std::wstring& prefix);
