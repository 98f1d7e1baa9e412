// Writing a user's output file: the whole content or nothing, and when
// nothing, why, so that the user is told what to change.
#pragma once

#include <string>

enum class OutputFailure {
  None,
  FolderNotWritable,  // missing, not a folder, no right to write, or the name is taken by a folder
  DiskFull,
};

// Writes bytes to path through the part-file writer: a full disk or a refused
// folder leaves neither an empty nor a cut-off file behind, and an existing
// output stays as it was.
OutputFailure WriteOutputFile(const std::wstring& path, const std::string& bytes);

// Whether a file can be made in the folder: a file is made there and removed.
// For outputs that another program writes later, so that a refused folder is
// found while the user is still there to be told.
OutputFailure ProbeOutputFolder(const std::wstring& folder);
