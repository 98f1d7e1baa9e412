// The usage counts that the workers raise while the program runs and that are
// handed to the service client once, at the confirmed exit, together with the
// clean-up of the re-saved PDF copies.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

inline constexpr char kUsageSola[] = "FSola";
inline constexpr char kUsageCapture[] = "FCapture";
inline constexpr char kUsageBatch[] = "FBatch";
inline constexpr char kUsagePdfocr[] = "FPdfocr";

// "FInv" + (card kind − 6) for the card kinds 6 to 15; "" for any other kind.
std::string CardUsageKey(int cardKind);

// Raised from several worker threads at once, read at exit on the UI thread.
class CUsageCounts {
 public:
  void Raise(const std::string& key);
  int Count(const std::string& key) const;
  // "key|count," for each key in byte order, the last "," removed; "" when empty.
  std::string BuildUsageList() const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, int> counts_;
};

// Deletes every file of the folder whose name ends in ".pdf" (case-sensitive):
// the re-saved copies named after their digest. Folders and other files stay.
// Returns the number deleted.
int DeleteCachedPdfCopies(const std::wstring& cacheFolder);

// The exit step (CloseWnd_TongJi): the usage list goes to handOver, the
// service client's CTalk2Svr::TongjiFunc (list, false), and is logged; then
// the cached PDF copies are deleted. An empty cacheFolder deletes nothing.
void CloseWnd_TongJi(const CUsageCounts& counts, const std::function<void(std::string& usageList)>& handOver,
                     const std::wstring& cacheFolder);
