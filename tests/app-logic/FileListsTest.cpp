/*
 * Checks the per-mode file lists and the folder scan that fills them. The FileLists tests add and
 * delete entries directly on a CFileLists, while the FolderScan tests write one-byte files into a
 * temporary folder and run ScanFolder over it. The scan reports to an IFolderScanHost, played here
 * by RecordingScanHost: it answers with a mode and a list size, puts each sent path on a real
 * CFileLists and counts the requests for PDF pages and the list-full notices. The limit of fifty
 * entries is therefore tried both on the lists alone and through a scan.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PdfFixtures.h"
#include "platform/codepage.h"
#include "workflow/FileLists.h"
#include "workflow/FolderScan.h"
#include "workflow/MainIni.h"

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

TEST(FileLists, PathSplitsAtEitherSeparator) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"C:\\a\\b.png", L"C:\\a", L"b.png"},
      {L"/home/u/b.png", L"/home/u", L"b.png"},
      {L"/home/u\\b.png", L"/home/u", L"b.png"},
      {L"b.png", L"", L""},
      {L"/a/", L"/a", L""},
  };
  // The split is at the last separator of either kind, and the separator belongs to neither part:
  // "/home/u\b.png" gives "/home/u" and "b.png". A path without a separator yields an empty string
  // for both parts, so a bare file name is not returned as the name.
  for (const Case& c : cases) {
    EXPECT_EQ(GetPathOrName(c.path, true), c.folder) << WideToUtf8(c.path);
    EXPECT_EQ(GetPathOrName(c.path, false), c.name) << WideToUtf8(c.path);
  }
}

TEST(FileLists, AddRefusesDuplicatesButKeepsCaseDifferences) {
  CFileLists lists;
  EXPECT_EQ(lists.AddFileNameToVec(kBatchOcr, L"/p/a.png"), AddFileResult::Added);
  EXPECT_EQ(lists.AddFileNameToVec(kBatchOcr, L"/p/a.png"), AddFileResult::AlreadyListed);
  EXPECT_EQ(lists.AddFileNameToVec(kBatchOcr, L"/p/A.png"), AddFileResult::Added);
  // Each mode has its own list.
  EXPECT_EQ(lists.AddFileNameToVec(kInvoiceOcr, L"/p/a.png"), AddFileResult::Added);
  // Two real modes that keep no list, then the values just outside the valid range of 0 to 4.
  for (int mode : {static_cast<int>(kSolaOcr), static_cast<int>(kCaptureOcr), -1, 5})
    EXPECT_EQ(lists.AddFileNameToVec(mode, L"/p/a.png"), AddFileResult::NotAListMode);
  EXPECT_EQ(lists.ListSize(kBatchOcr), 2u);
  EXPECT_EQ(lists.ListSize(kInvoiceOcr), 1u);
}

TEST(FileLists, PictureListsStopAtFiftyThePdfListDoesNot) {
  CFileLists lists;
  for (int mode : {kBatchOcr, kInvoiceOcr, kPdfOcr}) {
    SCOPED_TRACE(mode);
    int added = 0, full = 0;
    for (int i = 0; i < 60; ++i) {
      // Each path is new, so a refusal here can come only from the limit and not from the
      // duplicate check.
      AddFileResult result = lists.AddFileNameToVec(mode, L"/p/" + std::to_wstring(i));
      added += result == AddFileResult::Added;
      full += result == AddFileResult::ListFull;
    }
    // Of 60 attempts a picture list takes 50 and turns away 10; both counts are checked so that no
    // attempt ends in some third result.
    EXPECT_EQ(added, mode == kPdfOcr ? 60 : 50);
    EXPECT_EQ(full, mode == kPdfOcr ? 0 : 10);
    // A full list reports full even for a path it holds.
    if (mode != kPdfOcr) {
      EXPECT_EQ(lists.AddFileNameToVec(mode, L"/p/0"), AddFileResult::ListFull);
    }
  }
}

TEST(FileLists, DeleteRemovesOneEntryAndThePdfPassword) {
  CFileLists lists;
  for (const wchar_t* name : {L"/a", L"/b", L"/c", L"/d", L"/e"}) lists.AddFileNameToVec(kBatchOcr, name);
  EXPECT_TRUE(lists.DeleteFileNameToVec(kBatchOcr, 1));
  EXPECT_EQ(*lists.ListOfMode(kBatchOcr), (std::vector<std::wstring>{L"/a", L"/c", L"/d", L"/e"}));
  // Four entries remain, so index 4 is one past the end; it and a negative index must leave the
  // list as it is.
  EXPECT_FALSE(lists.DeleteFileNameToVec(kBatchOcr, 4));
  EXPECT_FALSE(lists.DeleteFileNameToVec(kBatchOcr, -1));
  EXPECT_EQ(lists.ListSize(kBatchOcr), 4u);
  // A mode without a list reports success although there is nothing to delete, unlike a bad index
  // in a mode that has one.
  EXPECT_TRUE(lists.DeleteFileNameToVec(kSolaOcr, 0));

  lists.AddFileNameToVec(kPdfOcr, L"/x.pdf");
  lists.AddFileNameToVec(kPdfOcr, L"/y.pdf");
  lists.SetPdfPassword(L"/x.pdf", L"secret");
  lists.SetPdfPassword(L"/y.pdf", L"other");
  EXPECT_TRUE(lists.DeleteFileNameToVec(kPdfOcr, 0));
  // Passwords are kept by path, not by position: deleting entry 0 drops only its own, and a path
  // without a password reads as empty.
  EXPECT_EQ(lists.PdfPassword(L"/x.pdf"), L"");
  EXPECT_EQ(lists.PdfPassword(L"/y.pdf"), L"other");
  // A clean keeps the passwords.
  lists.Clear(kPdfOcr);
  EXPECT_EQ(lists.ListSize(kPdfOcr), 0u);
  EXPECT_EQ(lists.PdfPassword(L"/y.pdf"), L"other");
}

TEST(FolderScan, KindByTheLastFourCharacters) {
  struct Case {
    const wchar_t* path;
    ScannedFileKind kind;
  };
  const Case cases[] = {
      {L"/a/x.png", ScannedFileKind::Picture}, {L"/a/x.BMP", ScannedFileKind::Picture},
      {L"/a/x.Jpg", ScannedFileKind::Picture}, {L"/a/photo.JPEG", ScannedFileKind::Picture},
      {L"/a/x.pdf", ScannedFileKind::Pdf},     {L"/a/x.PDF", ScannedFileKind::Pdf},
      {L"/a/pic.gif", ScannedFileKind::Other}, {L"/a/x.nef", ScannedFileKind::Other},
      {L"pdf", ScannedFileKind::Other},        {L"", ScannedFileKind::Other},
  };
  // Four characters cover ".png" with its dot but only "JPEG" without it. The comparison ignores
  // case, and a path shorter than four characters, such as "pdf", must come out as Other and not
  // be read before its start.
  for (const Case& c : cases) EXPECT_EQ(KindOfScannedFile(c.path), c.kind) << WideToUtf8(c.path);
}

namespace {

// The main window's side of a scan: the sent messages land on real lists.
class RecordingScanHost : public IFolderScanHost {
 public:
  explicit RecordingScanHost(int mode) : mode_(mode) {}
  int CurrentOcrMode() override { return mode_; }
  size_t ListSize(int mode) override { return lists.ListSize(mode); }
  // Records the path before the list can refuse it, so sentPaths shows what the scan sent and
  // lists shows what was accepted.
  void AddFile(const std::wstring& path) override {
    sentPaths.push_back(path);
    lists.AddFileNameToVec(mode_, path);
  }
  void ReadPdfPages() override { ++pdfPageReads; }
  void ListFull() override { ++listFullNotices; }

  CFileLists lists;
  std::vector<std::wstring> sentPaths;
  int pdfPageReads = 0;
  int listFullNotices = 0;

 private:
  int mode_;
};

// Creates count files named stem0, stem1 and so on. One byte of content is enough, because the
// scan sorts files by name.
void MakeFiles(const TempFolder& folder, const std::string& stem, const std::string& extension, int count) {
  for (int i = 0; i < count; ++i) WriteFileBytes(folder / (stem + std::to_string(i) + extension), "x");
}

}  // namespace

TEST(FolderScan, PictureLimitCountsWhatTheListAlreadyHolds) {
  struct Case {
    const char* name;
    int mode;
    int pictures;
    int alreadyListed;
    size_t expectedListed;
  };
  const Case cases[] = {
      {"70 pictures, empty batch list", kBatchOcr, 70, 0, 50},
      {"exactly 50 pictures", kBatchOcr, 50, 0, 50},
      {"45 listed before", kBatchOcr, 20, 45, 50},
      {"card list, full before", kInvoiceOcr, 3, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    MakeFiles(folder, "scan", ".png", c.pictures);
    RecordingScanHost host(c.mode);
    // These paths lie outside the scanned folder, so they use up room without ever being
    // duplicates of scanned files.
    for (int i = 0; i < c.alreadyListed; ++i) host.lists.AddFileNameToVec(c.mode, L"/before/" + std::to_wstring(i));
    ScanFolder(Utf8ToWide(folder.Path()), host);
    EXPECT_EQ(host.lists.ListSize(c.mode), c.expectedListed);
    // One notice per scan, however many pictures are left over. Exactly 50 pictures give it too,
    // although none is refused: reaching the limit is enough. With 45 listed before, 5 of the 20
    // fit.
    EXPECT_EQ(host.listFullNotices, 1);
    EXPECT_EQ(host.pdfPageReads, 0);
  }
}

TEST(FolderScan, FewPicturesAddAllWithoutANotice) {
  TempFolder folder;
  MakeFiles(folder, "p", ".jpg", 3);
  RecordingScanHost host(kBatchOcr);
  // A trailing separator on the folder is accepted, and the return value is the number of files
  // sent.
  EXPECT_EQ(ScanFolder(Utf8ToWide(folder.Path()) + L"/", host), 3u);
  EXPECT_EQ(host.listFullNotices, 0);
}

TEST(FolderScan, ModeDecidesWhichFilesAreSentAndSubfoldersAreNotEntered) {
  TempFolder folder;
  MakeFiles(folder, "doc", ".pdf", 60);
  WriteFileBytes(folder / "photo.JPEG", "x");
  WriteFileBytes(folder / "pic.gif", "x");
  WriteFileBytes(folder / "notes", "x");
  // A folder whose own name ends like a picture: neither it nor the files in it may be sent.
  std::filesystem::create_directory(folder / "inner.png");
  WriteFileBytes(folder / "inner.png/deep.png", "x");
  WriteFileBytes(folder / "inner.png/deep.pdf", "x");

  RecordingScanHost batch(kBatchOcr);
  ScanFolder(Utf8ToWide(folder.Path()), batch);
  EXPECT_EQ(batch.sentPaths, std::vector<std::wstring>{Utf8ToWide(folder / "photo.JPEG")});
  EXPECT_EQ(batch.pdfPageReads, 0);

  RecordingScanHost pdf(kPdfOcr);
  ScanFolder(Utf8ToWide(folder.Path()), pdf);
  EXPECT_EQ(pdf.sentPaths.size(), 60u);
  EXPECT_EQ(pdf.lists.ListSize(kPdfOcr), 60u);
  // The pages are asked for once per scan, not once for each of the 60 files.
  EXPECT_EQ(pdf.pdfPageReads, 1);
  EXPECT_EQ(pdf.listFullNotices, 0);

  RecordingScanHost single(kSolaOcr);
  // A mode without a list sends nothing, even though the folder holds both kinds of file.
  EXPECT_EQ(ScanFolder(Utf8ToWide(folder.Path()), single), 0u);
  EXPECT_TRUE(single.sentPaths.empty());
}

TEST(FolderScan, MissingFolderSendsNothingButStillAsksForPdfPages) {
  TempFolder folder;
  RecordingScanHost pdf(kPdfOcr);
  ScanFolder(Utf8ToWide(folder / "gone"), pdf);
  EXPECT_TRUE(pdf.sentPaths.empty());
  // The request for pages depends on the mode alone, not on whether the scan found something.
  EXPECT_EQ(pdf.pdfPageReads, 1);
}
