/*
 * Starts real child processes, mostly a helper program whose first argument selects what it does,
 * and checks arguments, exit codes, termination and lookup by name. Command lines are tested in
 * both directions: words quoted into one line must split back into the same words. One test scans
 * the process list while threads keep starting short-lived children. The last one puts a recorder
 * in place of real starts, which has to be taken out again before other code starts processes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

const std::wstring kHelper = Utf8ToWide(ZROCR_PLATFORM_HELPER);

class Process : public TempFolderTest {};

TEST_F(Process, ArgumentsArriveExactlyWithoutAShell) {
  const std::wstring out = Path(L"args.txt");
  // Each word would be changed by a shell, by careless quoting or by a wrong encoding: blanks,
  // quotes, variables, a wildcard, an empty word and a backslash at the end.
  const std::vector<std::wstring> tricky = {L"two words", L"\"quoted\"", L"it's", L"$HOME", L"a;b|c", L"", L"\u4E2D\u6587",
                                            L"back\\slash\\", L"*"};
  std::vector<std::wstring> arguments = {L"args", out};
  arguments.insert(arguments.end(), tricky.begin(), tricky.end());
  DWORD code = 0;
  // The helper writes the arguments after the file name in brackets, one per line, and exits with
  // 7, so 7 shows that this branch ran.
  ASSERT_TRUE(RunProcess({kHelper, arguments}, &code));
  EXPECT_EQ(code, 7u);
  std::string expected;
  for (const auto& argument : tricky) expected += "[" + WideToUtf8(argument) + "]\n";
  EXPECT_EQ(ReadFileBytes(WideToUtf8(out)), expected);

  // The same through a Windows command line: quoting and splitting agree.
  std::vector<std::wstring> words = {kHelper};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::wstring commandLine = QuoteCommandLine(words);
  EXPECT_EQ(SplitCommandLine(commandLine), words);
  // The first run's output is removed, so the last check cannot pass on the old file.
  std::remove(WideToUtf8(out).c_str());
  STARTUPINFOW startup;
  PROCESS_INFORMATION information;
  // With no program name given, the program is taken from the first word of the line.
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information));
  EXPECT_EQ(WaitForSingleObject(information.hProcess, 5000), WAIT_OBJECT_0);
  GetExitCodeProcess(information.hProcess, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(information.hProcess);
  EXPECT_EQ(ReadFileBytes(WideToUtf8(out)), expected);
}

TEST(CommandLine, SplitsWithWindowsRules) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> words;
  };
  // Backslashes are special just before a quote: each pair gives one, and an odd one left over
  // makes the quote literal. Three and a quote in the second case give \" in the word; two and a
  // quote in the third give one backslash and close the quoted part. A doubled quote inside quotes
  // gives one quote, and "" alone is an empty word.
  const Case cases[] = {
      {L"\"C:\\Program Files\\a.exe\" /x", {L"C:\\Program Files\\a.exe", L"/x"}},
      {L"prog a\\\\\\\"b c", {L"prog", L"a\\\"b", L"c"}},
      {L"prog \"a\\\\\" b", {L"prog", L"a\\", L"b"}},
      {L"prog \"say \"\"hi\"\"\"", {L"prog", L"say \"hi\""}},
      {L"prog  \t a\\b  \"\"", {L"prog", L"a\\b", L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.line));
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
  }
}

TEST_F(Process, ExitCodesTerminationAndLookUpByName) {
  DWORD code = 0;
  ASSERT_TRUE(RunProcess({kHelper, {L"exit", L"3"}}, &code));
  EXPECT_EQ(code, 3u);

  SetLastError(0);
  // A program that does not exist fails at the start itself, with a null handle, not later through
  // an exit code.
  EXPECT_EQ(StartProcess({Path(L"missing-program"), {}}), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A process that terminates itself through a handle of its own id ends with the
  // code it gives, not by a signal.
  for (const auto& [given, expected] : {std::pair{L"0", 0u}, std::pair{L"5", 5u}}) {
    // The helper returns 99 if it survives its own termination call, so 0 here cannot come from a
    // normal end.
    ASSERT_TRUE(RunProcess({kHelper, {L"end-self", given}}, &code));
    EXPECT_EQ(code, expected);
  }

  DWORD pid = 0;
  HANDLE sleeper = StartProcess({kHelper, {L"sleep"}}, &pid);
  ASSERT_NE(sleeper, nullptr);
  // Should the test end early, the sleeper goes with it: it holds the test's output
  // open, and the test runner would wait for it.
  struct EndsWithTheTest {
    // The guard closes this handle when the test ends, so the test body must not close it as well.
    HANDLE process;
    ~EndsWithTheTest() {
      TerminateProcess(process, 9);
      CloseHandle(process);
    }
  } ender{sleeper};
  GetExitCodeProcess(sleeper, &code);
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  auto found = FindProcessesByExecutableName(PathFileName(kHelper));
  EXPECT_NE(std::find(found.begin(), found.end(), pid), found.end());

  bool inSnapshot = false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry;
  // Matching the pid first keeps another process of the same name from satisfying the check.
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == pid) inSnapshot = std::wstring(entry.szExeFile) == PathFileName(kHelper);
  CloseHandle(snapshot);
  EXPECT_TRUE(inSnapshot);

  // Termination may take effect after the call returns, so the exit code is read once the wait has
  // succeeded.
  ASSERT_TRUE(TerminateProcess(sleeper, 9));
  ASSERT_EQ(WaitForSingleObject(sleeper, 5000), WAIT_OBJECT_0);
  GetExitCodeProcess(sleeper, &code);
  EXPECT_EQ(code, 9u);
}

TEST(ProcessList, ScansWhileProcessesComeAndGo) {
  // Processes end between the listing of /proc and the reading of their files.
  std::atomic<int> ended{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> churn;
  for (int i = 0; i < 4; ++i)
    churn.emplace_back([&] {
      // RunProcess returns after the child has ended, so the counter grows by one for each
      // finished process.
      for (DWORD code = 0; !done; ++ended) RunProcess({kHelper, {L"exit", L"0"}}, &code);
    });
  const DWORD self = GetCurrentProcessId();
  const std::wstring selfName = PathFileName(GetProgramPath());
  // Collected in a flag because a fatal assertion in the loop would leave the test with threads
  // still unjoined, and destroying those ends the whole program.
  bool alwaysFound = true;
  EXPECT_NO_THROW({
    while (ended < 200) {
      auto found = FindProcessesByExecutableName(selfName);
      alwaysFound = alwaysFound && std::find(found.begin(), found.end(), self) != found.end();
    }
  });
  // Must come before the joins, since the threads run until they see it.
  done = true;
  for (auto& thread : churn) thread.join();
  EXPECT_TRUE(alwaysFound);
}

TEST(ProcessRecorder, CapturesStartsInsteadOfRunning) {
  std::vector<ProcessStartRequest> seen;
  // Returning true makes the start count as successful although nothing runs, which is why a
  // program that does not exist will do.
  SetProcessStartRecorderForTesting([&](const ProcessStartRequest& request) {
    seen.push_back(request);
    return true;
  });
  std::wstring line = L"\"/no/such/Docwright\" -open \"a b.docx\"";
  PROCESS_INFORMATION information;
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, L"/tmp", nullptr, &information));
  // Removed before the assertions, because the recorder refers to the local "seen" and a failed
  // ASSERT leaves the test at once.
  SetProcessStartRecorderForTesting({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].program, L"/no/such/Docwright");
  EXPECT_EQ(seen[0].arguments, (std::vector<std::wstring>{L"-open", L"a b.docx"}));
  EXPECT_EQ(seen[0].workingFolder, L"/tmp");
  // A zero timeout checks that the handle of a recorded start already counts as ended.
  EXPECT_EQ(WaitForSingleObject(information.hProcess, 0), WAIT_OBJECT_0);
  CloseHandle(information.hProcess);
}

}  // namespace
