// zrupdate as a process, up to the road it takes: exit values of the early stops, the
// local test description switched on by test.ini, and one updater per product.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"

namespace {

using namespace updater_test;

constexpr char kNoFile[] = "-";

class UpdaterRun : public testing::Test {
 protected:
  void SetUp() override {
    CopyUpdaterInto(program_);
    fs::create_directories(temp_);
    // No server: a run that asks one finds nothing there.
    WriteText(program_ / "settings.ini", "[update]\nurl=https://127.0.0.1:9\n");
  }

  void UseTestFile(const std::string& product, const std::string& document) {
    WriteText(program_ / "test.ini", "[test]\non=1\n");
    if (document != kNoFile) WriteText(program_ / (product + "_up.json"), document);
  }

  std::vector<std::string> Command(const std::vector<std::string>& options) const {
    std::vector<std::string> command{(program_ / "zrupdate").string()};
    command.insert(command.end(), options.begin(), options.end());
    return command;
  }
  std::vector<std::string> Environment() const { return {"TMPDIR=" + temp_.string()}; }

  int Run(const std::vector<std::string>& options) { return RunProgram(Command(options), Environment(), 20, &output_); }

  std::string Log() const { return fs::exists(LogPath()) ? ReadText(LogPath()) : std::string(); }
  fs::path LogPath() const { return program_ / "zrupdate.log"; }

  TempFolder folder_;
  fs::path program_ = folder_.path() / "program";
  fs::path temp_ = folder_.path() / "tmp";
  std::string output_;
};

constexpr char kWindowEntry[] =
    R"({"update":[{"upver":"9.0.0.1","zipurl":"https://127.0.0.1:9/packages/u.zip","zipsha256":"00",
       "type":2,"notify":1,"manual":MANUAL,"on":1,"msg":["line"]}]})";

std::string WindowDocument(int manual) {
  std::string text = kWindowEntry;
  text.replace(text.find("MANUAL"), 6, std::to_string(manual));
  return text;
}

struct StopCase {
  const char* what;
  std::vector<std::string> options;
  std::string testDocument;  // empty: test.ini stays off
  int exitValue;
  std::vector<std::string> logLines;  // in this order; none means no log at all
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class EarlyStop : public UpdaterRun, public testing::WithParamInterface<StopCase> {};

TEST_P(EarlyStop, EndsWithItsValueAndLogLines) {
  const StopCase& c = GetParam();
  if (!c.testDocument.empty()) UseTestFile("zrocr", c.testDocument);
  EXPECT_EQ(Run(c.options), c.exitValue) << output_;
  std::string log = Log();
  if (c.logLines.empty()) {
    EXPECT_FALSE(fs::exists(LogPath())) << log;
  }
  std::size_t at = 0;
  for (const std::string& line : c.logLines) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("APP Exit!"), std::string::npos);
}

const StopCase kStops[] = {
    {"no_product_option", {"-e=ZROCR"}, "", 1, {}},
    {"empty_product", {"-o=", "-e=ZROCR"}, "", 0, {}},
    {"product_key_with_a_path", {"-o=../zrocr", "-e=ZROCR"}, "", 0, {}},
    {"no_server", {"-o=zrocr", "-e=ZROCR"}, "", 0, {"parse cloud file", "upinfo 0"}},
    {"test_file_missing", {"-o=zrocr", "-e=ZROCR"}, kNoFile, 0, {"parse test file", "read test file error", "upinfo 0"}},
    {"test_file_not_json", {"-o=zrocr", "-e=ZROCR"}, "{nope", 0, {"parse test file error", "upinfo 0"}},
    {"entries_off",
     {"-o", "zrocr", "-e", "ZROCR"},
     R"({"update":[{"upver":"9.0","zipurl":"https://h/u.zip","type":2,"on":0},{"upver":"9.0","type":2}]})",
     0,
     {"up on is 0", "up on is 0", "up_url 0"}},
    {"manual_only_without_request", {"-o=zrocr", "-e=ZROCR", "-c=zrocr"}, WindowDocument(1), 0,
     {"only_manual but 0"}},
    {"manual_only_with_m_2", {"-o=zrocr", "-e=ZROCR", "-m=2"}, WindowDocument(1), 0, {"only_manual but 0"}},
    {"program_name_with_a_path", {"-o=zrocr", "-e=../ZROCR"}, WindowDocument(0), 0,
     {"product program is not a bare file name"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, EarlyStop, testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.what); });

// A person without a display is told so on the window road, before anything is
// downloaded; the run does not wait for a window nobody sees.
TEST_F(UpdaterRun, WindowRoadWithoutDisplayEndsWithAnErrorLine) {
  UseTestFile("zrocr", WindowDocument(1));
  std::vector<std::string> environment = Environment();
  environment.insert(environment.begin(), "ZROCR_HEADLESS=0");  // the first entry of a name wins
  EXPECT_EQ(RunProgram(Command({"-o=zrocr", "-e=ZROCR", "-m=1"}), environment, 20, &output_), 2);
  EXPECT_NE(output_.find("zrupdate: DISPLAY is not set; zrupdate needs an X11 display"), std::string::npos)
      << output_;
  EXPECT_NE(Log().find("no display for the update window"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("tip_wnd init begin"), std::string::npos) << Log();
}

// An update window whose skin archive cannot be read (its end record spoiled in the
// program file) is reported in one line on standard error and in the log, and the run
// ends with 4 before anything is downloaded.
TEST_F(UpdaterRun, UnreadableSkinArchiveIsReported) {
  const std::string archive = ReadText(ZRUPDATE_SKIN_ARCHIVE);
  std::string program = ReadText(program_ / "zrupdate");
  const size_t start = program.find(archive);
  ASSERT_NE(start, std::string::npos);
  program.replace(start + archive.rfind("PK\x05\x06"), 4, "XXXX");
  WriteText(program_ / "zrupdate", program);
  UseTestFile("zrocr", WindowDocument(1));
  EXPECT_EQ(Run({"-o=zrocr", "-e=ZROCR", "-m=1"}), 4);
  const std::string line = "zrupdate: the skin archive inside the program is damaged and cannot be read; reinstall zrupdate";
  // The updater's log lines are copied to standard error as well, with their prefix.
  EXPECT_EQ(output_.find(line + "\n"), output_.find("zrupdate: the skin")) << output_;
  EXPECT_NE(output_.find(line + "\n"), std::string::npos) << output_;
  EXPECT_NE(Log().find(line), std::string::npos) << Log();
  EXPECT_EQ(Log().find("tip_wnd init begin"), std::string::npos) << Log();
}

template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The first updater shows its window (in memory: no display) and waits for the user;
// a second one for the same product leaves at once without touching its log, while
// one for another product goes on.
TEST_F(UpdaterRun, OneUpdaterPerProduct) {
  UseTestFile("zrocr", WindowDocument(1));
  RunningProgram first(Command({"-o=zrocr", "-e=ZROCR", "-m=1"}), Environment());
  ASSERT_TRUE(WaitFor([&] { return Log().find("tip_wnd init begin") != std::string::npos; }, 15))
      << Log() << first.Output();

  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Run({"-o=zrocr", "-e=ZROCR", "-m=1"}), 0) << output_;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // The first one may still be writing its window's lines; the second must have added none.
  const std::string log = Log();
  for (const char* line : {"Log file created at", "parse test file"})
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  EXPECT_FALSE(fs::exists(program_ / "zrupdate_old.log"));

  EXPECT_EQ(Run({"-o=other", "-e=ZROCR"}), 0) << output_;
  EXPECT_NE(Log().find("read test file error"), std::string::npos) << Log();

  EXPECT_EQ(first.Wait(0), -1) << "the first one was still waiting for the user";
}

}  // namespace
