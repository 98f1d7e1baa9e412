#include "OutputNames.h"

#include <algorithm>
#include <cwctype>

#include "MainWindowMessages.h"

namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

}  // namespace

std::wstring OutputPathFor(const std::wstring& source, int outputType, bool toCustomFolder,
                           const std::wstring& customFolder) {
  if (source.size() < 4) return {};
  const std::wstring ending = Lower(source.substr(source.size() - 4));
  static const wchar_t* const kAccepted[] = {L".png", L".bmp", L".jpg", L".pdf", L"jpeg"};
  if (std::none_of(std::begin(kAccepted), std::end(kAccepted), [&](const wchar_t* e) { return ending == e; }))
    return {};
  std::wstring base = source;
  if (toCustomFolder) {
    const std::size_t separator = LastSeparator(source);
    if (separator == std::wstring::npos) return {};
    std::wstring folder = customFolder;
    if (folder.empty() || (folder.back() != L'/' && folder.back() != L'\\')) folder += L'/';
    base = folder + source.substr(separator + 1);
  }
  base.resize(base.size() - 4);
  switch (outputType) {
    case OUT_DOC: return base + L".doc";
    case OUT_DOCX: return base + L".docx";
    default: return base + L".txt";
  }
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring FileNameOf(const std::wstring& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring WordOutputName(const std::wstring& outputPath, bool keepLayout) {
  return FolderOf(outputPath) + (keepLayout ? L"/PB_" : L"/BJ_") + FileNameOf(outputPath);
}

std::wstring LowerExtension(const std::wstring& path) {
  const std::wstring name = FileNameOf(path);
  const std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : Lower(name.substr(dot));
}

std::wstring HighDpiTwinName(const std::wstring& path) {
  if (path.size() < 4) return path + L"@";
  return path.substr(0, path.size() - 4) + L"@" + path.substr(path.size() - 4);
}
