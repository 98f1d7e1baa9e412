/*
 * Exercises the counters kept per usage key and the hand-over at exit. The tests raise keys on a
 * CUsageCounts, read them back as one "key|count" list, and pass the counter to CloseWnd_TongJi
 * with a callback that receives that list and a folder to clear. Each test builds its own counter,
 * so no count carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "PdfFixtures.h"
#include "platform/codepage.h"
#include "workflow/UsageCounts.h"

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

TEST(UsageCounts, ListIsOrderedByKey) {
  CUsageCounts counts;
  EXPECT_EQ(counts.BuildUsageList(), "");
  for (int i = 0; i < 2; ++i) counts.Raise(kUsageSola);
  for (int i = 0; i < 5; ++i) counts.Raise(kUsageBatch);
  EXPECT_EQ(counts.BuildUsageList(), "FBatch|5,FSola|2");
  counts.Raise(CardUsageKey(9));
  counts.Raise(kUsagePdfocr);
  counts.Raise(kUsageCapture);
  // Card kind 9 is counted as FInv3, since 9 - 6 = 3, and sorts between FCapture and FPdfocr. The
  // order comes from the key, not from the count or the order of raising.
  EXPECT_EQ(counts.BuildUsageList(), "FBatch|5,FCapture|1,FInv3|1,FPdfocr|1,FSola|2");
}

TEST(UsageCounts, CardKeysCoverTheTenKinds) {
  EXPECT_EQ(CardUsageKey(6), "FInv0");
  EXPECT_EQ(CardUsageKey(15), "FInv9");
  EXPECT_EQ(CardUsageKey(5), "");
  EXPECT_EQ(CardUsageKey(16), "");
}

TEST(UsageCounts, WorkersRaisingAtOnceLoseNoCount) {
  CUsageCounts counts;
  std::vector<std::thread> workers;
  for (const char* key : {kUsageSola, kUsageBatch, kUsageSola, kUsagePdfocr})
    workers.emplace_back([&counts, key] {
      for (int i = 0; i < 2000; ++i) counts.Raise(key);
    });
  // Joining first makes the list final: two workers raise kUsageSola, hence 2 * 2000 = 4000.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(counts.BuildUsageList(), "FBatch|2000,FPdfocr|2000,FSola|4000");
}

TEST(UsageCounts, ExitHandsOverTheListAndDeletesOnlyCachedPdfs) {
  TempFolder cache;
  WriteFileBytes(cache / "0cc175b9c0f1b6a831c399e269772661.pdf", "%PDF");
  WriteFileBytes(cache / "b.txt", "keep");
  WriteFileBytes(cache / "upper.PDF", "keep");
  WriteFileBytes(cache / "marker.ini", "keep");
  std::filesystem::create_directory(cache / "sub.pdf");
  WriteFileBytes(cache / "sub.pdf/inner.pdf", "keep");

  CUsageCounts counts;
  counts.Raise(kUsageCapture);
  std::vector<std::string> handedOver;
  CloseWnd_TongJi(counts, [&](std::string& list) { handedOver.push_back(list); }, Utf8ToWide(cache.Path()));
  EXPECT_EQ(handedOver, std::vector<std::string>{"FCapture|1"});
  EXPECT_FALSE(std::filesystem::exists(cache / "0cc175b9c0f1b6a831c399e269772661.pdf"));
  // Matching is case-sensitive and stays in the top folder, so upper.PDF and the file inside the
  // folder sub.pdf survive.
  for (const char* kept : {"b.txt", "upper.PDF", "marker.ini", "sub.pdf/inner.pdf"})
    EXPECT_TRUE(std::filesystem::exists(cache / kept)) << kept;

  // No recognition in the run: an empty list is still handed over.
  CUsageCounts none;
  handedOver.clear();
  CloseWnd_TongJi(none, [&](std::string& list) { handedOver.push_back(list); }, L"");
  EXPECT_EQ(handedOver, std::vector<std::string>{""});
}
