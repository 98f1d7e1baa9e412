/*
 * Builds file paths by text alone: an output path beside the source or in the custom folder, and
 * the twin's name.
 */
#include "OutputNames.h"

#include "MainWindowMessages.h"
#include "workflow/FileKinds.h"
#include "workflow/FileLists.h"

std::wstring OutputPathFor(const std::wstring& source, int outputType, bool toCustomFolder,
                           const std::wstring& customFolder) {
  if (KindOfScannedFile(source) == ScannedFileKind::Other) return {};
  std::wstring base = source;
  if (toCustomFolder) {
    const std::wstring name = GetPathOrName(source, false);
    if (name.empty()) return {};
    std::wstring folder = customFolder;
    if (folder.empty() || (folder.back() != L'/' && folder.back() != L'\\')) folder += L'/';
    base = folder + name;
  }
  // Sources with other endings have returned already, so four characters are there to cut:
  // scan.png gives scan.docx for OUT_DOCX.
  base.resize(base.size() - 4);
  switch (outputType) {
    case OUT_DOC: return base + L".doc";
    case OUT_DOCX: return base + L".docx";
    default: return base + L".txt";
  }
}

std::wstring HighDpiTwinName(const std::wstring& path) {
  // Without this, size() - 4 would wrap round for a short path.
  if (path.size() < 4) return path + L"@";
  return path.substr(0, path.size() - 4) + L"@" + path.substr(path.size() - 4);
}
