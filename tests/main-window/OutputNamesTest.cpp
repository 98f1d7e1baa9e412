/*
 * Checks the functions that build file names and the log set-up, with no window involved. Most
 * checks compare returned strings for paths that need not exist. The exception is the log
 * fallback, whose folder must be on disk after the call.
 */
#include <gtest/gtest.h>

#include "LogConfig.h"
#include "MainWindowMessages.h"
#include "OutputNames.h"
#include "platform/win32.h"
#include "workflow/WordWriter.h"

TEST(OutputNames, OutputPathFollowsTheLastFourCharacters) {
  struct Case {
    const wchar_t* source;
    int type;
    bool custom;
    const wchar_t* folder;
    const wchar_t* expected;
  };
  // The ending is always four characters long: photo.jpeg loses "jpeg" and keeps its dot, hence
  // "photo..txt", while scan.PNG loses ".PNG". An unsupported ending, an empty source or a source
  // without a folder gives an empty path, even when a custom folder is set.
  const Case cases[] = {
      {L"/pics/photo.jpeg", OUT_TXT, false, L"", L"/pics/photo..txt"},
      {L"/pics/scan.PNG", OUT_TXT, false, L"", L"/pics/scan.txt"},
      {L"/pics/a.bmp", OUT_DOCX, true, L"/out", L"/out/a.docx"},
      {L"/pics/a.bmp", OUT_TXT, true, L"/out/", L"/out/a.txt"},
      {L"/pics/a.pdf", OUT_DOC, false, L"", L"/pics/a.doc"},
      {L"/pics/a.nef", OUT_TXT, false, L"", L""},
      {L"", OUT_TXT, false, L"", L""},
      {L"a.png", OUT_TXT, true, L"/out", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputPathFor(c.source, c.type, c.custom, c.folder), c.expected) << WideToUtf8(c.source);
  }
  EXPECT_EQ(WordOutputName(L"/out/a.docx", true), L"/out/PB_a.docx");
  EXPECT_EQ(WordOutputName(L"/out/a.docx", false), L"/out/BJ_a.docx");
  EXPECT_EQ(HighDpiTwinName(L"/t/a.png"), L"/t/a@.png");
}

TEST(LogPlaces, BesideTheProgramUnlessThePathHoldsDoubleByteCharacters) {
  EXPECT_FALSE(HasNonAsciiChars(L"/opt/zrocr/ZROCR"));
  EXPECT_TRUE(HasNonAsciiChars(L"/opt/文字/ZROCR"));

  LogConfig plain = LogPlacesFor(L"/opt/zrocr/ZROCR", L"/unused");
  EXPECT_EQ(plain.propertiesPath, L"/opt/zrocr/ZROCR.properties");
  EXPECT_EQ(plain.logPath, L"/opt/zrocr/ZROCR.log");
  // The dot in the folder name must not pass for an extension: cutting at the last dot would give
  // /opt/v1.log.
  LogConfig dotted = LogPlacesFor(L"/opt/v1.2/ZROCR", L"/unused");
  EXPECT_EQ(dotted.logPath, L"/opt/v1.2/ZROCR.log");

  const std::wstring fallback = Utf8ToWide(std::string(testing::TempDir()) + "zrocr-log-fallback");
  LogConfig chinese = LogPlacesFor(L"/opt/文字识别/ZROCR", fallback);
  EXPECT_EQ(chinese.propertiesPath, fallback + L"/ZROCR.properties");
  EXPECT_EQ(chinese.logPath, fallback + L"/ZROCR.log");
  EXPECT_TRUE(GetFileAttributesW(fallback.c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST(LogPlaces, PropertiesNameTheLogFileAndEndLinesInCrLf) {
  const std::string text = LogPropertiesText(L"/var/x/ZROCR.log");
  // Searching backwards from position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(text.rfind("log4cplus.rootLogger=DEBUG,ALL_MSGS\r\n\r\n", 0), 0u);
  EXPECT_NE(text.find("log4cplus.appender.ALL_MSGS.File=/var/x/ZROCR.log\r\n"), std::string::npos);
  EXPECT_NE(text.find("MaxBackupIndex=10\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Locale"), std::string::npos);
  // A blank line in CRLF text reads \r\n\r\n, so two adjacent \n would betray a bare line feed.
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
}
