// The pieces of the machine id and its form, and the browser-emulation mapping.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "BrowserEmulation.h"
#include "MachineId.h"

namespace {

TEST(MachineIdTest, PiecesHaveTheirForms) {
  // The pattern wants the third group in lower case and the other groups in upper case, so one
  // case for the whole text would fail.
  EXPECT_TRUE(std::regex_match(Talk2Svr::MakeGuidText(),
                               std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
      << Talk2Svr::MakeGuidText();
  EXPECT_NE(Talk2Svr::MakeGuidText(), Talk2Svr::MakeGuidText());
  EXPECT_TRUE(std::regex_match(Talk2Svr::MakeCpuIdText(), std::regex("[0-9A-F]{32}")));

  SYSTEMTIME time;
  time.wYear = 2026;
  time.wMonth = 1;
  time.wDay = 2;
  time.wHour = 3;
  time.wMinute = 4;
  time.wSecond = 5;
  // Each field after the year is padded to two digits, so month 1 becomes "01".
  EXPECT_EQ(Talk2Svr::MakeTimeStamp(time), "20260102030405");

  // The argument acts as a seed: 42 gives the same forty characters twice, and 43 gives others.
  const std::string random = Talk2Svr::MakeRandomText(42);
  EXPECT_TRUE(std::regex_match(random, std::regex("[A-Za-z0-9]{40}"))) << random;
  EXPECT_EQ(random, Talk2Svr::MakeRandomText(42));
  EXPECT_NE(random, Talk2Svr::MakeRandomText(43));

  // The last number is unsigned going in but appears signed in the text, so 4294967295 ends as
  // "-1".
  EXPECT_EQ(Talk2Svr::ComposeMachineIdSource("{G}", "C", "T", "R", "zrocr", 4294967295u), "{G}+C+T+R+zrocr+-1");
}

TEST(MachineIdTest, IdIsThirtyTwoUpperCaseHexDigitsAndNewEachTime) {
  const std::string first = Talk2Svr::MakeMachineId("zrocr");
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{32}"))) << first;
  EXPECT_NE(first, Talk2Svr::MakeMachineId("zrocr"));
}

TEST(MachineIdTest, BrowserEmulationValueByEngineVersion) {
  // Versions 8 to 11 map to a thousand times the version, and the neighbours 7 and 12 show that
  // values outside that range give 0.
  const std::pair<WORD, DWORD> cases[] = {{0, 0}, {7, 0}, {8, 8000}, {9, 9000}, {10, 10000}, {11, 11000}, {12, 0}};
  for (const auto& [version, value] : cases) EXPECT_EQ(Talk2Svr::BrowserEmulationValue(version), value) << version;
}

}  // namespace
