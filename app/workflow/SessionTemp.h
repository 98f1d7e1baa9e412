// ZROCR's own temporary files (the shown copies of pictures and the screen captures)
// live in a folder of this run inside the private temp folder. A named mutex marks the
// folder as in use while the run lasts, so a later start removes only the folders of
// runs that have ended, and the run removes its own folder at exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// This run's folder, made (with its mutex) on first use; "" when it cannot be made.
std::wstring SessionTempFolder();

// A new empty file in this run's folder, e.g. "prefix-4f2a9c1e.ext"; "" on failure.
std::wstring CreateSessionTempFile(std::wstring_view prefix, std::wstring_view extension);

// A new empty file named exactly name + extension in this run's folder, or with "-2",
// "-3", ... after the name when that is taken (two captures within one second);
// "" on failure.
std::wstring CreateSessionTempFileNamed(std::wstring_view name, std::wstring_view extension);

// A copy of a file of this run's folder (a capture) that outlives this run, in the
// private temp folder under the same name, for a history record to point at; the file
// itself when it lies elsewhere (a user's own picture) or cannot be copied.
std::wstring KeepBeyondSession(const std::wstring& file);

// Deletes, of these paths, the copies that KeepBeyondSession made: the files that lie
// directly in the private temp folder, which is this user's and holds no file of theirs.
// For the pictures of history records that are cleared, or of a record never written.
void RemoveKeptCopies(const std::vector<std::wstring>& paths);

// Records the temporary files a holder (a picture place, the last capture) now uses,
// wherever they lie, and deletes the ones it used before that are not among them.
void ReplaceHeldFiles(const void* holder, std::vector<std::wstring> files);

// Whether the holder holds the file now.
bool HoldsFile(const void* holder, const std::wstring& file);

// Removes the folders of earlier runs that no running instance holds any more.
void RemoveStaleSessionFolders();

// Removes this run's folder and everything in it, and every file a holder still holds.
void RemoveSessionTempFolder();
