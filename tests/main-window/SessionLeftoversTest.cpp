// What the real ZROCR leaves in its temporary folder: a session of recognitions,
// one of them a Word output of a page too long for Docwright's command line
// (handed over in an .ini file), a screen capture, then the exit a person makes
// (× and 确定).
// Nothing of the session may stay behind: no session folder, no temporary
// picture, no hand-over file; the capture the history record points at stays only
// until the capture history is cleared. The capture's text goes to the Desktop the XDG
// user folders name, made where missing, under its time stamp, and the exit's usage
// counts reach the service.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include <FreeImage.h>

#include "ProgramOnScreen.h"
#include "TextPicture.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;
using namespace on_screen;
using namespace scribon_test;

namespace {

constexpr Spot kClose{1030, 30};
// The exit question (380 x 238) and its 确定 button.
constexpr Spot kExitQuestionSize{380, 238};
constexpr Spot kExitConfirm{130, 178};

// A general-text reply of so many lines (so many that the Word line is far past its
// limit, or one, or none).
std::string LongPageReply(int lines) {
  std::string words;
  for (int i = 0; i < lines; ++i) {
    if (i) words += ",";
    words += R"({"words":"line )" + std::to_string(i) + R"( of a long page","location":{"left":10,"top":)" +
             std::to_string(i * 20) + R"(,"width":400,"height":15}})";
  }
  return R"({"code":200,"msg":"success","data":{"words_result":[)" + words +
         R"(],"words_result_num":)" + std::to_string(lines) + "}}";
}

// The input and output paths of a history record of main.ini (date,input,output),
// as file-system paths.
std::pair<std::string, std::string> HistoryRecord(const std::string& mainIni, const std::string& section) {
  std::istringstream lines(ReadFile(mainIni));
  std::string line;
  bool inSection = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') inSection = line == "[" + section + "]";
    if (!inSection || line.rfind("1=", 0) != 0) continue;
    const std::string record = AnsiToUtf8(line.substr(2));
    const size_t last = record.rfind(','), before = record.rfind(',', last - 1);
    if (last == std::string::npos || before == std::string::npos) return {};
    return {record.substr(before + 1, last - before - 1), record.substr(last + 1)};
  }
  return {};
}

// Every file and folder below the folder, relative to it.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(fs::relative(entry.path(), folder));
  return names;
}

// While a recognition runs, a busy animation (a frame every 80 ms) stands in the
// Start button's place; the button is back once the spot reads the same three times
// in a row. A click before that would only be told the program is busy.
bool WaitForStartButton(RunningProgram& program) {
  const Spot corner{kStart.x - 84, kStart.y - 24}, size{168, 48};
  std::string last;
  int same = 0;
  return RunningProgram::WaitUntil([&] {
    const std::string now = program.Digest(corner, size);
    same = now == last ? same + 1 : 0;
    last = now;
    return same >= 2;
  }, 60);
}

// A drag over the capture window selects a part of the screen.
void DragSelection() {
  xvfb::Run({"xdotool", "mousemove", "300", "200", "mousedown", "1", "mousemove", "500", "300", "mousemove", "700",
             "400"});
  xvfb::Run({"xdotool", "mouseup", "1"});
}

// × and 确定 in the exit question; true once the program has ended.
bool ExitAsAPersonDoes(RunningProgram& program) {
  program.Click(kClose);
  ScreenWindow question;
  if (!program.WaitForWindowOfSize(kExitQuestionSize.x, kExitQuestionSize.y, &question)) return false;
  program.ClickScreen(question.x + kExitConfirm.x, question.y + kExitConfirm.y);
  return RunningProgram::WaitUntil([&] { return !program.Running(); }, 30);
}

bool AnyNamed(const std::string& folder, const std::string& name) {
  for (const std::string& entry : Entries(folder))
    if (fs::path(entry).filename() == name) return true;
  return false;
}

TEST(SessionLeftovers, RecognitionsAndExitLeaveNothingInTheTempFolder) {
  RunningProgram program;
  ASSERT_EQ(program.failure(), "");
  ScratchFolder sources;
  const std::string temp = program.folder() + "/tmp";
  zrocr_pictures::WriteTextPng({"Invoice 2048", "Total 17"}, 36, sources / "page.png");

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  program.Click(kStartPageButton);
  ASSERT_TRUE(program.AnswerFileDialog("请选择一个文件", sources / "page.png"));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));

  // Word output (the default) of a long page: the line goes through page_.ini.
  program.services().SetMode("ocr.reply", "canned");
  program.services().SetMode("ocr.canned", LongPageReply(1500));
  program.Click(kStart);
  const bool written = RunningProgram::WaitUntil([&] { return fs::exists(sources / "BJ_page.docx"); }, 60);
  if (!written) program.Screenshot("session-long-page-missing");
  ASSERT_TRUE(written);
  EXPECT_TRUE(AnyNamed(temp, "page_.ini")) << "the page did not go through a hand-over file";
  ASSERT_TRUE(WaitForStartButton(program));

  // More recognitions, read by the services' own engine, into text.
  program.services().SetMode("ocr.reply", "");
  program.Click(kTxtOption);
  for (int run = 0; run < 3; ++run) {
    fs::remove(sources / "page.txt");
    program.Click(kStart);
    ASSERT_TRUE(RunningProgram::WaitUntil(
        [&] { return fs::exists(sources / "page.txt") && ReadFile(sources / "page.txt").find("2048") != std::string::npos; },
        60))
        << "recognition " << run;
    ASSERT_TRUE(WaitForStartButton(program));
  }

  // A screen capture, recognised into text on the desktop. The capture window
  // covers the whole screen while a drag selects a part of it.
  ASSERT_TRUE(program.ClickAndWaitForChange(ModeOption(kCapture)));
  // A Chinese desktop, not made yet.
  WriteFile(program.folder() + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n");
  const std::string desktop = program.folder() + "/home/\xE6\xA1\x8C\xE9\x9D\xA2";
  program.Click(kStartPageButton);
  const bool opened = program.WaitForWindowOfSize(1280, 800);
  if (!opened) program.Screenshot("session-capture-missing");
  ASSERT_TRUE(opened);
  DragSelection();
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491)) << "the capture was not shown";
  program.Click(kTxtOption);
  // The captured screen holds nothing to read, and no text gives no file: the service
  // answers with a line.
  program.services().SetMode("ocr.reply", "canned");
  program.services().SetMode("ocr.canned", LongPageReply(1));
  program.Click(kStart);
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return fs::is_directory(desktop) && !Entries(desktop).empty(); }, 60))
      << "the capture was not recognised";
  ASSERT_TRUE(WaitForStartButton(program));
  EXPECT_TRUE(std::regex_match(Entries(desktop).front(), std::regex("[0-9]{14}\\.txt"))) << Entries(desktop).front();

  // Alt+F after a capture the button started opens the capture window again.
  program.Key("alt+f");
  const bool again = program.WaitForWindowOfSize(1280, 800);
  if (!again) program.Screenshot("session-altf-capture-missing");
  ASSERT_TRUE(again) << "Alt+F after a button capture did not open the capture window";
  // Escape gives the screen back; the release of Alt went to no window of the
  // program, which must not leave Alt held for the capture window.
  xvfb::Run({"xdotool", "key", "Escape"});
  const bool back = RunningProgram::WaitUntil([&] {
    bool captureShown = false, mainShown = false;
    for (const ScreenWindow& window : program.VisibleWindows()) {
      captureShown |= window.width == 1280 && window.height == 800;
      mainShown |= window.width == 1060 && window.height == 750;
    }
    return mainShown && !captureShown;
  });
  if (!back) program.Screenshot("session-escape-left-capture");
  ASSERT_TRUE(back) << "Escape after an Alt+F capture did not give the main window back";
  program.Key("alt+f");
  ASSERT_TRUE(program.WaitForWindowOfSize(1280, 800)) << "Alt+F after Escape did not open the capture window";
  DragSelection();
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491)) << "the second capture was not shown";

  // The recognised capture's picture is kept for its record, and goes when the capture
  // history is cleared (清空记录 in 历史记录).
  const std::string kept = HistoryRecord(program.folder() + "/main.ini", "CaptureOcr").first;
  EXPECT_TRUE(fs::is_regular_file(kept)) << kept;
  program.Click(kHistory);
  ScreenWindow history;
  ASSERT_TRUE(program.WaitForWindowOfSize(540, 600, &history));
  program.ClickScreen(history.x + 465, history.y + 566);
  const bool cleared = RunningProgram::WaitUntil([&] { return !fs::exists(kept); }, 10);
  if (!cleared) program.Screenshot("session-history-not-cleared");
  EXPECT_TRUE(cleared) << kept;
  program.ClickScreen(history.x + history.width - 22, history.y + 21);  // its ×
  ASSERT_TRUE(RunningProgram::WaitUntil([&] {
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.width == 540 && window.height == 600) return false;
    return true;
  }));

  // The service takes its time to answer the usage counts: the exit waits for them.
  program.services().SetMode("helm.count.delay_ms", "250");
  ASSERT_TRUE(ExitAsAPersonDoes(program)) << "the program did not exit";

  // The cleared record's text output is the user's and stays.
  const std::string output = HistoryRecord(program.folder() + "/main.ini", "CaptureOcr").second;
  EXPECT_EQ(output, desktop + "/" + Entries(desktop).front());
  EXPECT_TRUE(fs::is_regular_file(output)) << output;

  std::vector<std::string> left;
  for (const std::string& entry : Entries(temp))
    if (entry.find("zrocr-session") != std::string::npos || fs::is_regular_file(fs::path(temp) / entry))
      left.push_back(entry);
  EXPECT_EQ(left, std::vector<std::string>{});

  // The usage counts of the session went out, and were answered, before the program ended.
  const std::string transfers = ReadFile(program.folder() + "/log/webreq.log");
  EXPECT_NE(transfers.find("/api/count/push -> 200"), std::string::npos) << transfers;
  std::string events;
  for (const Json::Value& record : program.services().Records())
    if (record["path"].asString() == "/api/count/push") events = record["params"]["events"].asString();
  EXPECT_NE(events.find("FCapture|1"), std::string::npos) << events;
  EXPECT_NE(events.find("FSola|4"), std::string::npos) << events;
}

// A photo as a phone takes it: wider than 1500 pixels, so that the service reads a
// smaller working copy of it, and a JPEG.
bool WritePhoto(const std::string& path, int width) {
  const std::string drawn = path + ".png";
  zrocr_pictures::WriteTextPng({"Invoice 2048 paid in full"}, 150, drawn);
  FIBITMAP* text = FreeImage_Load(FIF_PNG, drawn.c_str());
  if (!text) return false;
  const int right = width - static_cast<int>(FreeImage_GetWidth(text));
  RGBQUAD white{255, 255, 255, 0};
  FIBITMAP* photo = right >= 0 ? FreeImage_EnlargeCanvas(text, 0, 0, right, 0, &white, FI_COLOR_IS_RGB_COLOR) : nullptr;
  FreeImage_Unload(text);
  fs::remove(drawn);
  if (!photo) return false;
  FIBITMAP* colour = FreeImage_ConvertTo24Bits(photo);
  const bool saved = colour && FreeImage_Save(FIF_JPEG, colour, path.c_str(), 90);
  if (colour) FreeImage_Unload(colour);
  FreeImage_Unload(photo);
  return saved;
}

// Waits for the message box (360 x 220), keeps a screenshot of it and closes it by its
// corner button.
bool CloseMessageBox(RunningProgram& program, const std::string& shot) {
  ScreenWindow box;
  if (!program.WaitForWindowOfSize(360, 220, &box)) return false;
  program.Screenshot(shot);
  program.ClickScreen(box.x + 340, box.y + 20);
  return RunningProgram::WaitUntil([&] {
    for (const ScreenWindow& window : program.VisibleWindows())
      if (window.width == 360 && window.height == 220) return false;
    return true;
  }, 10);
}

// The results of a large photo and of a wide capture land under the names of the
// user's photo and of the capture, whatever smaller copy the service read, and they
// and the history records naming them are there after the program has ended. A
// capture with no text on it is a failure that leaves no file and no record.
TEST(SessionLeftovers, LargePicturesResultsAreNamedAfterThemAndOutliveTheSession) {
  RunningProgram program(nullptr, "", ProgramScreen{1920, 1080, 100});
  ASSERT_EQ(program.failure(), "");
  ScratchFolder sources;
  const std::string photo = sources / "photo.jpg";
  ASSERT_TRUE(WritePhoto(photo, 3600));

  ASSERT_TRUE(program.ClickAndWaitForChange(HomeTile(kSingleImage)));
  ASSERT_TRUE(program.DropFiles({photo}, kStartPageButton));
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491));
  program.Click(kTxtOption);
  program.Click(kStart);
  const bool written = RunningProgram::WaitUntil(
      [&] { return fs::exists(sources / "photo.txt") && ReadFile(sources / "photo.txt").find("2048") != std::string::npos; },
      60);
  if (!written) program.Screenshot("session-large-photo-output-missing");
  ASSERT_TRUE(written) << "no photo.txt beside the photo";
  ASSERT_TRUE(WaitForStartButton(program));

  // A capture of the whole width of the screen, first with nothing on it to read.
  WriteFile(program.folder() + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
  const std::string desktop = program.folder() + "/home/Desktop";
  ASSERT_TRUE(program.ClickAndWaitForChange(ModeOption(kCapture)));
  program.Click(kStartPageButton);
  ASSERT_TRUE(program.WaitForWindowOfSize(1920, 1080)) << "the capture did not show";
  xvfb::Run({"xdotool", "mousemove", "60", "200", "mousedown", "1", "mousemove", "900", "400", "mousemove", "1860",
             "600"});
  xvfb::Run({"xdotool", "mouseup", "1"});
  ASSERT_TRUE(program.WaitForWindowOfSize(1060, 491)) << "the capture was not shown";
  program.Click(kTxtOption);
  program.services().SetMode("ocr.reply", "canned");
  program.services().SetMode("ocr.canned", LongPageReply(0));
  program.Click(kStart);
  ASSERT_TRUE(CloseMessageBox(program, "capture-without-text")) << "no text was not told";
  EXPECT_TRUE(RunningProgram::WaitUntil(
      [&] { return ReadFile(program.folder() + "/ZROCR.log").find("失败原因：图片上没有识别到文字") != std::string::npos; },
      10));
  ASSERT_TRUE(WaitForStartButton(program));
  EXPECT_TRUE(!fs::exists(desktop) || Entries(desktop).empty()) << "a capture without text left a file";

  // The same capture, now with text in the reply.
  program.services().SetMode("ocr.canned", LongPageReply(1));
  program.Click(kStart);
  ASSERT_TRUE(RunningProgram::WaitUntil([&] { return fs::is_directory(desktop) && !Entries(desktop).empty(); }, 60))
      << "the capture was not recognised";
  ASSERT_TRUE(WaitForStartButton(program));
  ASSERT_EQ(Entries(desktop).size(), 1u);
  EXPECT_TRUE(std::regex_match(Entries(desktop).front(), std::regex("[0-9]{14}\\.txt"))) << Entries(desktop).front();

  ASSERT_TRUE(ExitAsAPersonDoes(program)) << "the program did not exit";

  const auto [picture, text] = HistoryRecord(program.folder() + "/main.ini", "SolaOcr");
  EXPECT_EQ(picture, photo);
  EXPECT_EQ(text, sources / "photo.txt");
  EXPECT_TRUE(fs::is_regular_file(photo));
  EXPECT_NE(ReadFile(sources / "photo.txt").find("Invoice 2048"), std::string::npos);
  const auto [capture, captureText] = HistoryRecord(program.folder() + "/main.ini", "CaptureOcr");
  EXPECT_EQ(fs::path(capture).stem(), fs::path(Entries(desktop).front()).stem()) << "the record names the capture file";
  EXPECT_TRUE(fs::is_regular_file(capture)) << capture;
  EXPECT_EQ(captureText, desktop + "/" + Entries(desktop).front());
  EXPECT_NE(ReadFile(captureText).find("line 0 of a long page"), std::string::npos);
  EXPECT_EQ(ReadFile(program.folder() + "/main.ini").find("Count=2"), std::string::npos)
      << "the capture without text left a record";
}

}  // namespace
