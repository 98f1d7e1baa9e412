/*
 * Counts feature use under string keys behind a mutex, and at exit turns the counts into one text
 * line that is handed over and logged before the cached PDF copies are deleted.
 */
#include "workflow/UsageCounts.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "platform/paths.h"
#include "workflow/FolderFiles.h"

std::string CardUsageKey(int cardKind) {
  // Kind 6 gives "FInv0" and kind 15 gives "FInv9".
  if (cardKind < 6 || cardKind > 15) return {};
  return "FInv" + std::to_string(cardKind - 6);
}

void CUsageCounts::Raise(const std::string& key) {
  std::lock_guard<std::mutex> lock(lock_);
  // A key seen for the first time starts at 0.
  ++counts_[key];
}

int CUsageCounts::Count(const std::string& key) const {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = counts_.find(key);
  return found == counts_.end() ? 0 : found->second;
}

std::string CUsageCounts::BuildUsageList() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::string list;
  // FBatch raised twice and FSola once give "FBatch|2,FSola|1".
  for (const auto& [key, count] : counts_) list += key + "|" + std::to_string(count) + ",";
  if (!list.empty()) list.pop_back();
  return list;
}

int DeleteCachedPdfCopies(const std::wstring& cacheFolder) {
  if (cacheFolder.empty()) return 0;
  int deleted = 0;
  for (const std::wstring& path : FilesInFolder(cacheFolder)) {
    // The length test keeps size() - 4 from wrapping on short paths.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, L".pdf") == 0 && DeleteFileW(path.c_str())) ++deleted;
  }
  return deleted;
}

void CloseWnd_TongJi(const CUsageCounts& counts, const std::function<void(std::string& usageList)>& handOver,
                     const std::wstring& cacheFolder) {
  std::string list = counts.BuildUsageList();
  // The list is passed by reference, so the log shows it as handOver leaves it.
  if (handOver) handOver(list);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "功能使用情况：" << list);
  DeleteCachedPdfCopies(cacheFolder);
}
