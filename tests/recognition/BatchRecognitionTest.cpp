// The batch worker with a host that recognises by name: each picture's text is
// made from its name, a name holding "fail" is not recognised. Page documents
// are written and joined by the real Docwright.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PdfFixtures.h"
#include "RecordingHosts.h"
#include "ZipArchive.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "recognition/BatchRecognition.h"
#include "workflow/DocwrightLauncher.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WideFromUtf8;

// Runs the batch worker over small placeholder pictures in a temporary folder and checks what
// reaches the user, the disk, the history and the usage counts. The host here both plays the
// recogniser and records each call the worker makes, keyed by row, so a test reads the run back
// from its maps afterwards. Text passes through one shared field: a recognised picture sets it,
// the page or output file is written from it, and the worker can then ask for it as the row's
// text. Page files go through the same writer object that the worker was given for joining.
class NamedPicturesHost : public IBatchRecognitionHost {
 public:
  explicit NamedPicturesHost(CWordWriter& writer) : writer_(writer) {}

  void SetRunBusy(bool busy) override { busyChanges.push_back(busy); }
  // Values are appended, not overwritten, so a test can check the whole course of a row, such as
  // 20 and then 100.
  void SetRowProgress(int row, int value) override { progress[row].push_back(value); }
  void SetRowOutput(int row, const std::wstring& outputPath) override { outputs[row] = outputPath; }
  void SetRowText(int row, const std::wstring& text) override { texts[row] = text; }
  std::wstring GetSave_To_FilePathName(const std::wstring& source, int outputType) override {
    return TextOutputBeside(source, outputType);
  }
  bool PicFileSaveTo(const std::wstring& picture, int outputType, std::wstring& outputPath,
                     RecognitionFailure& failure) override {
    // The path is filled in before recognition, so a failed picture leaves one here too. The
    // worker must go by the return value: the unmerged test expects no output for its failed row.
    outputPath = TextOutputBeside(picture, outputType);
    // Recognise has to come first because it sets the text that is written. The chain stops at the
    // first false, so a failed picture creates no file.
    return Recognise(picture, failure) && outputType == OUT_TXT && Write(outputPath, WideToUtf8(text_));
  }
  bool PicFileSaveTo_BatchOcr(const std::wstring& picture, int outputType, const std::wstring& pageFile,
                              RecognitionFailure& failure) override {
    if (!Recognise(picture, failure)) return false;
    // Page files are ANSI, while the merged text is expected in UTF-8, so the joining step has to
    // convert them.
    if (outputType == OUT_TXT) return Write(pageFile, WideToAnsi(text_));
    tagScShape block;
    block.text = WideToAnsi(text_);
    block.left = block.top = 10;
    block.right = 300;
    block.bottom = 40;
    WordPageRequest request;
    request.picture = picture;
    request.outputPath = pageFile;
    request.keepLayout = keepLayout;
    // A page the writer cannot produce returns false with the failure's cause left as the caller
    // set it.
    return writer_.SendBlocks({block}, 794, request);
  }
  // Holds the text of the last picture that was recognised. A failure does not clear it, so asking
  // after a failed picture would give the previous picture's text.
  std::wstring BatchText() override { return text_; }
  void SetRowNote(int row, const std::wstring& note, const std::wstring&) override { notes[row] = note; }
  void ShowMergedWithout(const MergedWithoutNotice& notice) override {
    // Told while the run is still busy, so that nobody starts another before reading it.
    EXPECT_EQ(busyChanges, std::vector<bool>{true});
    notices.push_back(notice);
  }

  bool keepLayout = false;
  std::map<int, std::wstring> notes;
  std::vector<MergedWithoutNotice> notices;
  std::vector<bool> busyChanges;
  std::map<int, std::vector<int>> progress;
  std::map<int, std::wstring> outputs;
  std::map<int, std::wstring> texts;

 private:
  // A name holding "fail" finds the service gone.
  bool Recognise(const std::wstring& picture, RecognitionFailure& failure) {
    // The search covers the whole path, so the folder must not hold the word either.
    if (picture.find(L"fail") != std::wstring::npos) {
      failure.cause = FailureCause::Service;
      return false;
    }
    // Only the part after the last slash is used: "/x/txt/first.png" gives "识别 first.png" and a
    // line end. Without a slash, npos plus one wraps to 0 and the whole name is taken.
    text_ = L"识别 " + picture.substr(picture.rfind(L'/') + 1) + L"\r\n";
    return true;
  }
  static bool Write(const std::wstring& path, const std::string& bytes) {
    std::ofstream file(WideToUtf8(path), std::ios::binary | std::ios::trunc);
    file << bytes;
    // False when the file could not be opened, for instance because a folder has that name.
    return static_cast<bool>(file);
  }
  CWordWriter& writer_;
  std::wstring text_;
};

class BatchRecognitionTest : public testing::Test {
 protected:
  // The final 1 replaces a value already set. The variable stays in the environment of this
  // process and is inherited by the programs it starts.
  void SetUp() override { setenv("DOCWRIGHT_PAGE_WAIT_MS", "3000", 1); }
  // The files hold only the word "picture", since this host never opens them and decides by name.
  // A name may carry a subfolder, which the merged test creates beforehand.
  std::vector<std::wstring> Pictures(const std::vector<std::string>& names) {
    std::vector<std::wstring> paths;
    for (const std::string& name : names) {
      testing_support::WriteFileBytes(folder_ / name, "picture");
      paths.push_back(WideFromUtf8(folder_ / name));
    }
    return paths;
  }
  std::string DocumentXml(const std::string& docx) {
    return docwright::ReadZipEntry(docx, "word/document.xml").value_or("");
  }

  // Declaration order matters: the history needs the folder's path, the host needs the writer, and
  // the worker takes all of those below it in this list, so it comes last.
  TempFolder folder_;
  CWordWriter writer_{GetDiviruWordPath(Utf8ToWide(ZROCR_PROGRAM_DIR))};
  NamedPicturesHost host_{writer_};
  CHistoryRecords history_{WideFromUtf8(folder_ / "main.ini")};
  CUsageCounts usage_;
  CBatchRecognition worker_{host_, writer_, history_, usage_};
};

// Runs the same four pictures, two of them failing, once for each output type in a folder of its
// own.
TEST_F(BatchRecognitionTest, MergedOutputIsOneDocumentNamedAfterTheFirstPicture) {
  struct Case {
    int type;
    const char* folder;
    const char* merged;
  };
  for (const Case& c : {Case{OUT_TXT, "txt", "first.txt"}, Case{OUT_DOC, "doc", "first.doc"},
                        Case{OUT_DOCX, "docx", "first.docx"}}) {
    SCOPED_TRACE(c.merged);
    fs::create_directory(folder_ / c.folder);
    const std::string in = std::string(c.folder) + "/";
    // A fresh host and worker for each type keep the recorded rows apart. The history and the
    // usage counts are shared on purpose and are checked after the loop.
    NamedPicturesHost host(writer_);
    CBatchRecognition worker(host, writer_, history_, usage_);
    const auto pictures = Pictures({in + "first.png", in + "second fail.png", in + "third.jpeg", in + "fourth fail.png"});
    BatchRunSettings settings;
    settings.outputType = c.type;
    settings.pauseMs = 0;
    EXPECT_EQ(worker.ThreadProc_BatchOcr(pictures, settings), 2);

    const std::string merged = folder_ / (in + c.merged);
    ASSERT_TRUE(fs::exists(merged));
    const std::string content = c.type == OUT_DOCX ? DocumentXml(merged) : ReadFileBytes(merged);
    // The failed picture leaves no gap and no text; the others keep their order.
    EXPECT_NE(content.find("first.png"), std::string::npos);
    EXPECT_LT(content.find("first.png"), content.find("third.jpeg"));
    EXPECT_EQ(content.find("second"), std::string::npos);
    if (c.type == OUT_TXT) {
      EXPECT_EQ(content, "识别 first.png\r\n识别 third.jpeg\r\n");  // UTF-8
    }
    // The merged document is the only output beside the pictures.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / c.folder), fs::directory_iterator()), 5);
    // The user hears which pictures the document lacks.
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].text, L"以下2张图片识别失败，合并的文档中没有它们：");
    EXPECT_EQ(host.notices[0].names, L"second fail.png、fourth fail.png");

    EXPECT_EQ(host.progress[0], (std::vector<int>{20, 100}));
    EXPECT_EQ(host.progress[1], (std::vector<int>{20, kRowFailed}));
    EXPECT_EQ(host.notes, (std::map<int, std::wstring>{{1, L"服务无法连接"}, {3, L"服务无法连接"}}))
        << "the failed rows say why";
    EXPECT_EQ(host.texts[1], L"");
    EXPECT_EQ(host.texts[2], L"识别 third.jpeg\r\n");
    // The failed rows point at the merged document too, not only the two that contributed to it.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(host.outputs[row], WideFromUtf8(merged));
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
  }
  // Three runs with two recognised pictures each; failed pictures are not counted.
  EXPECT_EQ(usage_.Count(kUsageBatch), 6);
  // Two records a run, each pointing at the merged document.
  const std::string history = ReadFileBytes(folder_ / "main.ini");
  EXPECT_NE(history.find("third.jpeg," + (folder_ / "docx/first.docx")), std::string::npos);
  EXPECT_EQ(history.find("second fail.png"), std::string::npos);
}

// A whole merged batch needs no word; one in which every picture failed writes nothing.
TEST_F(BatchRecognitionTest, MergedBatchWithoutFailuresOrWithoutSuccessesIsNotToldAsPartial) {
  BatchRunSettings settings;
  settings.pauseMs = 0;
  // Type and merging are left at their defaults, which give a merged text file named after the
  // first picture.
  EXPECT_EQ(worker_.ThreadProc_BatchOcr(Pictures({"one.png", "two.png"}), settings), 2);
  EXPECT_TRUE(fs::exists(folder_ / "one.txt"));
  EXPECT_EQ(worker_.ThreadProc_BatchOcr(Pictures({"a fail.png", "b fail.png"}), settings), 0);
  EXPECT_FALSE(fs::exists(folder_ / "a fail.txt"));
  EXPECT_TRUE(host_.notices.empty());
  // Both runs recorded into the same host, so row 0 also holds the values of the first run. Only
  // the last value belongs to the failed picture.
  EXPECT_EQ(host_.progress[0].back(), kRowFailed);
}

TEST_F(BatchRecognitionTest, WithoutMergeEachRowHoldsItsOwnOutput) {
  const auto pictures = Pictures({"a.png", "b fail.png"});
  BatchRunSettings settings;
  settings.merge = false;
  settings.pauseMs = 0;
  EXPECT_EQ(worker_.ThreadProc_BatchOcr(pictures, settings), 1);
  EXPECT_EQ(host_.outputs[0], WideFromUtf8(folder_ / "a.txt"));
  // Uses count because indexing the map would insert an empty entry and hide whether the worker
  // had set one.
  EXPECT_EQ(host_.outputs.count(1), 0u);
  EXPECT_EQ(ReadFileBytes(folder_ / "a.txt"), "识别 a.png\r\n");
  EXPECT_EQ(host_.progress[1].back(), kRowFailed);
}

TEST_F(BatchRecognitionTest, MergedDocumentThatCannotBeWrittenFailsEveryRow) {
  // A folder stands where the merged document should go.
  fs::create_directory(folder_ / "first.txt");
  const auto pictures = Pictures({"first.png", "second.png"});
  BatchRunSettings settings;
  settings.pauseMs = 0;
  // Both pictures are recognised, yet the result is 0: in a merged run a picture counts only once
  // the joined document exists.
  EXPECT_EQ(worker_.ThreadProc_BatchOcr(pictures, settings), 0);
  EXPECT_EQ(host_.progress[0].back(), kRowFailed);
  EXPECT_EQ(host_.progress[1].back(), kRowFailed);
  // With no document written, no row may be given a path to open.
  EXPECT_TRUE(host_.outputs.empty());
}

}  // namespace
