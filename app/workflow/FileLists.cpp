/*
 * Keeps one list of paths for each mode that has a list, and the PDF passwords in a map beside
 * them. Every list operation goes through ListOfMode, where null means the mode has no list, so a
 * new list mode is added there. Passwords are keyed by path, not by position, so they stay valid
 * when entries move up.
 */
#include "workflow/FileLists.h"

#include <algorithm>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "workflow/MainIni.h"

std::wstring GetPathOrName(const std::wstring& path, bool folder) {
  // Both separators split: paths here are written with "/", and a path that
  // came from Windows-style text still splits at "\".
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  // "a/b.txt" splits into "a" and "b.txt"; "a/" has an empty file name.
  return folder ? path.substr(0, separator) : path.substr(separator + 1);
}

std::vector<std::wstring>* CFileLists::ListOfMode(int mode) {
  // The cast is sound because this overload runs only on a non-const object; it keeps the mode
  // table in one place.
  return const_cast<std::vector<std::wstring>*>(static_cast<const CFileLists*>(this)->ListOfMode(mode));
}

const std::vector<std::wstring>* CFileLists::ListOfMode(int mode) const {
  switch (mode) {
    case kBatchOcr: return &batchFiles_;
    case kInvoiceOcr: return &cardFiles_;
    case kPdfOcr: return &pdfFiles_;
    default: return nullptr;
  }
}

size_t CFileLists::ListSize(int mode) const {
  const std::vector<std::wstring>* list = ListOfMode(mode);
  return list ? list->size() : 0;
}

AddFileResult CFileLists::AddFileNameToVec(int mode, const std::wstring& path) {
  std::vector<std::wstring>* list = ListOfMode(mode);
  if (!list) return AddFileResult::NotAListMode;
  // The limit is tested before the search for duplicates, so a picture list with 50 paths answers
  // ListFull even for a path it already holds. The PDF list has no limit.
  if (mode != kPdfOcr && list->size() >= kPictureListLimit) return AddFileResult::ListFull;
  if (std::find(list->begin(), list->end(), path) != list->end()) {
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>EXIST AddFileNameToVec...");
    return AddFileResult::AlreadyListed;
  }
  list->push_back(path);
  return AddFileResult::Added;
}

bool CFileLists::DeleteFileNameToVec(int mode, int index) {
  std::vector<std::wstring>* list = ListOfMode(mode);
  if (!list) return true;
  if (index < 0 || static_cast<size_t>(index) >= list->size()) return false;
  // The password must go first, since its key is read from the entry erased next.
  if (mode == kPdfOcr) pdfPasswords_.erase((*list)[index]);
  list->erase(list->begin() + index);
  return true;
}

void CFileLists::Clear(int mode) {
  if (std::vector<std::wstring>* list = ListOfMode(mode)) list->clear();
}

void CFileLists::SetPdfPassword(const std::wstring& path, const std::wstring& password) {
  pdfPasswords_[path] = password;
}

std::wstring CFileLists::PdfPassword(const std::wstring& path) const {
  auto found = pdfPasswords_.find(path);
  return found == pdfPasswords_.end() ? std::wstring() : found->second;
}
