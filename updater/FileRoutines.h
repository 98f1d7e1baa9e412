// The updater's file and path routines. Paths are wide text; both "/" and "\" are
// accepted as separators when a path is taken apart, and "/" is used when one is built.
#pragma once

#include <string>

// Removes a file; when that fails and force is on, clears the read-only mark and
// tries again, then moves the file aside (DelayDeleteFile). False when the path does
// not exist or stays occupied.
bool ForceDeleteFile(const std::wstring& path, bool force);
// Moves a file aside to "<tick count in hex>_<name>" in its own folder and removes that
// copy; a file still in use stays moved aside. True when the original path is free.
bool DelayDeleteFile(const std::wstring& path);
bool PathExists(const std::wstring& path, bool directory);
// Replaces target by a copy of source only once the copy is complete: the content is
// written beside the target under a temporary name and then renamed over it, so a
// failed copy leaves the old file as it was. Returns 0 or the error code of the failure;
// targetStuck tells that the old file could neither be replaced nor moved aside.
int ReplaceFileWhole(const std::wstring& source, const std::wstring& target, bool* targetStuck = nullptr);
// Reads a file (path in the ANSI code page) whole, in binary.
bool ReadWholeFile(const std::string& path, std::string& text);
// Replaces every occurrence left to right without rescanning replaced text.
int ReplaceAll(const std::wstring& what, const std::wstring& by, std::wstring& text);
// Folder (ending in a separator unless empty) and file name of a path.
bool SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name);
std::wstring GetFileExt(const std::wstring& path);
std::wstring GetFileNameFromPath(const std::wstring& path);
std::wstring GetFolderFromPath(const std::wstring& path);
