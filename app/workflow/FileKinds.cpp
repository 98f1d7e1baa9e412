/*
 * Classifies paths by their lower-cased ending without opening the files. LowerExtension cuts at
 * the last dot of the file name, while KindOfScannedFile compares the last four characters. Both
 * picture tests read the same table, so an entry added there changes both.
 */
#include "workflow/FileKinds.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

#include "workflow/FileLists.h"

namespace {

const wchar_t* const kPictureExtensions[] = {L".png", L".bmp", L".jpg", L".jpeg"};

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

std::wstring LastFour(const std::wstring& text) { return text.size() < 4 ? text : text.substr(text.size() - 4); }

}  // namespace

std::wstring LowerExtension(const std::wstring& path) {
  // GetPathOrName gives "" for a path without a separator, so a bare name is used as it stands.
  // Searching the name alone keeps a dot in a folder, as in "a.b/c", from counting.
  const std::wstring name = path.find_last_of(L"\\/") == std::wstring::npos ? path : GetPathOrName(path, false);
  const std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : Lower(name.substr(dot));
}

bool IsPictureExtension(const std::wstring& lowerExtension) {
  return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                     [&](const wchar_t* picture) { return lowerExtension == picture; });
}

ScannedFileKind KindOfScannedFile(const std::wstring& path) {
  if (path.size() < 4) return ScannedFileKind::Other;
  const std::wstring ending = Lower(LastFour(path));
  // The table entries are cut to four characters as well, so ".jpeg" is compared as "jpeg".
  if (std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                  [&](const wchar_t* picture) { return ending == LastFour(picture); }))
    return ScannedFileKind::Picture;
  return ending == L".pdf" ? ScannedFileKind::Pdf : ScannedFileKind::Other;
}
