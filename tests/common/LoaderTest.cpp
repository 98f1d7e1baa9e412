/*
 * Tests loading a shared library by path, looking up its exports, and the object that binds
 * webreq's entry points and receives its callbacks. The callbacks get that object as a plain
 * pointer and are called directly here, so no request is sent. Errors and progress go to standard
 * output, which the tests capture to compare the exact text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "common/SDKInstance.h"
#include "WebreqApiEntryPoints.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The build must define ZROCR_PROGRAM_DIR as a string literal naming the folder that holds
// webreq.so.
const std::string kWebreqInBuild = std::string(ZROCR_PROGRAM_DIR) + "/webreq.so";

}  // namespace

// A null path fails silently, while a missing file prints one error line. Looking up a name after
// a failed load must give null.
TEST(SdkInstance, FailedLoadsReportAndResolveNothing) {
  testdll::SDKInstance null_path;
  CaptureStdout();
  EXPECT_FALSE(null_path.Load(nullptr));
  EXPECT_EQ(GetCapturedStdout(), "");

  testdll::SDKInstance missing;
  CaptureStdout();
  EXPECT_FALSE(missing.Load("/nonexistent-folder/webreq.so"));
  EXPECT_EQ(GetCapturedStdout(), "LoadLibraryA error: 126\n");
  EXPECT_EQ(missing.GetProc("http_init"), nullptr);
}

TEST(SdkInstance, ResolvesExportsAndAsksAgainForMissingNames) {
  testdll::SDKInstance library;
  ASSERT_TRUE(library.Load(kWebreqInBuild.c_str()));
  void* init = library.GetProc("http_init");
  EXPECT_NE(init, nullptr);
  EXPECT_EQ(library.GetProc("no_such_entry"), nullptr);
  // Asked twice, so that a remembered failure must also come back as null; the good name must
  // still resolve afterwards.
  EXPECT_EQ(library.GetProc("no_such_entry"), nullptr);
  EXPECT_EQ(library.GetProc("http_init"), init);
}

TEST(WebreqApi, WithoutTheLibraryEveryEntryPointStaysNull) {
  // The test program's folder holds no webreq.so.
  const auto program_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  for (bool initialise : {false, true}) {
    WebreqApi api;
    CaptureStdout();
    api.LoadWebreq(initialise);
    std::string printed = GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The count of line ends then shows that just one message was printed.
    EXPECT_EQ(printed.rfind("LoadLibraryA error: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(FoundEntryPoints(api), std::vector<bool>(6, false));
    EXPECT_EQ(api.folder, program_folder.string());
    // LoadWebreq changes the working directory of the whole process, even when the library is not
    // found.
    EXPECT_EQ(std::filesystem::current_path(), program_folder);
    // Holds for both values of the flag: without the library, asking for initialisation creates no
    // log folder.
    EXPECT_FALSE(std::filesystem::exists(program_folder / "log"));
  }
}

// Progress starts at 0.25, so a rejected report shows as an unchanged value and no output. The
// stored values are exact in binary, which makes comparing floats with EXPECT_EQ sound.
TEST(WebreqApi, ProgressCallbackKeepsOnlyRatiosFromZeroToOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double total, now;
    float stored;  // 0.25 means unchanged
    const char* printed;
  } cases[] = {
      {"half", 200, 100, 0.5f, "0.500000\n"},
      {"complete", 200, 200, 1.0f, "1.000000\n"},
      {"start", 200, 0, 0.0f, "0.000000\n"},
      {"zero total", 0, 0, 0.25f, ""},
      {"zero total, some received", 0, 10, 0.25f, ""},
      {"more than total", 100, 150, 0.25f, ""},
      {"negative", 100, -1, 0.25f, ""},
      {"not a number", nan, 10, 0.25f, ""},
  };
  for (const auto& c : cases) {
    WebreqApi api;
    api.progress = 0.25f;
    CaptureStdout();
    OnDownloadProgress(&api, c.total, c.now);
    EXPECT_EQ(GetCapturedStdout(), c.printed) << c.name;
    EXPECT_EQ(api.progress.load(), c.stored) << c.name;
  }
  CaptureStdout();
  OnDownloadProgress(nullptr, 2, 1);
  EXPECT_EQ(GetCapturedStdout(), "");
}

// Both callbacks must accept a null object. With a real one, each sets done, which is what ends a
// wait, and the reply must keep its UTF-8 bytes unchanged.
TEST(WebreqApi, CompletionCallbacks) {
  EXPECT_EQ(OnDownloadDone(nullptr), nullptr);
  OnPostDone(nullptr, true, 200, "ignored");

  WebreqApi download;
  EXPECT_EQ(OnDownloadDone(&download), &download);
  EXPECT_TRUE(download.done);
  download.WaitUntilDone();  // returns at once once done

  WebreqApi post;
  EXPECT_EQ(post.GetResponse(), "");
  OnPostDone(&post, true, 200, "{\"words\":\"\xE4\xB8\xAD\"}");
  EXPECT_TRUE(post.done);
  EXPECT_EQ(post.GetResponse(), "{\"words\":\"\xE4\xB8\xAD\"}");
}
