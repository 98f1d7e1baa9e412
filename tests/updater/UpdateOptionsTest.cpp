// The updater's command line, its update decision and the download target: pure rules,
// checked as tables.
#include <gtest/gtest.h>

#include "CmdLineParser.h"
#include "DownloadTarget.h"
#include "UpdateDecision.h"

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Checks the rules that lead the updater from its command line to a download, without network or
// window. CmdLineParser turns the command line into key and value pairs, DecideUpdate picks
// address, digest, flags and notes from the entries with the help of version order, ChooseRoad
// turns the flags into a way to proceed, and MakeDownloadTarget derives the local file from the
// address. Most tests walk a table of inputs and expected results, so a new rule usually means a
// new row.
struct ParseCase {
  const wchar_t* commandLine;
  Pairs options;
};

TEST(CmdLineParser, PairsTokensIntoOptions) {
  // A token is split only at a single "=": k=v gives k and v, but -o=a=b becomes the key o=a=b
  // without a value, and a=b=c a value without a key.
  const ParseCase cases[] = {
      {L"-o=zrocr -e=ZROCR.exe -c=zrocr", {{L"o", L"zrocr"}, {L"e", L"ZROCR.exe"}, {L"c", L"zrocr"}}},
      {L"-o zrocr", {{L"o", L"zrocr"}}},
      {L"--o=zrocr", {{L"o", L"zrocr"}}},
      {L"-x -y", {{L"x", L""}, {L"y", L""}}},
      {L"a=b=c", {{L"", L"a=b=c"}}},
      {L"-o=a=b", {{L"o=a=b", L""}}},
      {L"k=v", {{L"k", L"v"}}},
      {L"-e \"My Program.exe\" -m=1", {{L"e", L"My Program.exe"}, {L"m", L"1"}}},
      {L"-o=\"two words\"\t-m=1", {{L"o", L"two words"}, {L"m", L"1"}}},
      {L"-o=", {{L"o", L""}}},
      {L"--", {{L"--", L""}}},
      {L"", {}},
      {L"   ", {}},
      // A key waiting for its value takes the next bare token whole, "=" included.
      {L"-o a=b", {{L"o", L"a=b"}}},
  };
  for (const ParseCase& c : cases) {
    // A new parser for each row keeps the options of one command line out of the next.
    CmdLineParser parser;
    parser.Parse(c.commandLine);
    EXPECT_EQ(parser.Options(), c.options) << testing::PrintToString(std::wstring(c.commandLine));
  }
}

TEST(CmdLineParser, ValuesAndCountsOfTheUpdatersOptions) {
  CmdLineParser parser;
  parser.Parse(L"-o=zrocr -e=ZROCR.exe -c=zrocr -m=1 -O=other -o=second");
  EXPECT_EQ(parser.GetValue(L"o"), L"zrocr");
  EXPECT_EQ(parser.GetValue(L"--o"), L"zrocr");
  // The index counts from 0 among the options of the same key; one past the last gives empty text,
  // as an unknown key does.
  EXPECT_EQ(parser.GetValue(L"o", 1), L"second");
  EXPECT_EQ(parser.GetValue(L"o", 2), L"");
  EXPECT_EQ(parser.GetValue(L"O"), L"other");
  EXPECT_EQ(parser.GetValue(L"m"), L"1");
  EXPECT_EQ(parser.GetValue(L"-"), L"");
  EXPECT_EQ(parser.GetValue(L"x"), L"");
  // Keys are case sensitive, so -O=other is not counted and o stays at 2.
  EXPECT_EQ(parser.Count(L"o"), 2);
  EXPECT_EQ(parser.Count(L"-o"), 0);  // no dashes are stripped when counting
  EXPECT_EQ(parser.Count(L""), 0);

  // Each Parse replaces the options of the one before: the earlier m of 1 is gone here, and after
  // the next call so is o.
  parser.Parse(L"-o=zrocr -m=2");
  EXPECT_NE(parser.GetValue(L"m"), L"1");
  parser.Parse(L"-e=ZROCR.exe");
  EXPECT_EQ(parser.Count(L"o"), 0);
}

// There is one part more than there are separators, so "=b=" gives three and empty text gives one
// empty part.
TEST(SplitString, KeepsEmptyParts) {
  EXPECT_EQ(SplitString(L"a=b", L'='), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(SplitString(L"=b=", L'='), (std::vector<std::wstring>{L"", L"b", L""}));
  EXPECT_EQ(SplitString(L"abc", L'='), (std::vector<std::wstring>{L"abc"}));
  EXPECT_EQ(SplitString(L"", L'='), (std::vector<std::wstring>{L""}));
}

TEST(CompareVersion, ReadsFourPartsWithMissingOnesAsZero) {
  struct Case {
    const char* first;
    const char* second;
    int result;
  };
  const Case cases[] = {
      {"1.0.1", "1.0.0.5", 1},   {"1.0.0.5", "1.0.0.5", 0}, {"1.0.0.4", "1.0.0.5", -1}, {"2.1", "2.1.0.0", 0},
      {"", "0.0.0.0", 0},        {"10.0.0.0", "9.9.9.9", 1}, {"1.0.0.1", "", 1},         {"junk", "0.0.0.1", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVersion(c.first, c.second), c.result) << c.first << " vs " << c.second;
}

// Builds an entry that is switched on. Addresses and digests are made from upver, so an expected
// value such as zip-1.0.1 shows both which entry was chosen and which of its two packages.
UpInfo Entry(const char* upver, int type, int notify = 1, int manual = 0, std::vector<std::string> srcver = {},
             std::vector<std::string> notes = {}) {
  UpInfo entry;
  entry.on = 1;
  entry.upver = upver;
  entry.type = type;
  entry.exeurl = std::string("https://h/") + upver + ".exe";
  entry.zipurl = std::string("https://h/") + upver + ".zip";
  entry.zipsha256 = std::string("zip-") + upver;
  entry.exesha256 = std::string("exe-") + upver;
  entry.notify = notify;
  entry.manual = manual;
  // Same form as the parser gives: the version text is the key and the value is 1.
  for (const auto& version : srcver) entry.srcver[version] = 1;
  for (std::size_t i = 0; i < notes.size(); ++i) entry.msg[static_cast<int>(i)] = notes[i];
  return entry;
}

TEST(DecideUpdate, AppliesEachEntryRuleAgainstTheInstalledVersion) {
  struct Case {
    const char* what;
    UpInfoMap entries;
    std::string url;
    std::string digest;
  };
  // Version and type would let this entry pass, so only its on flag can be the reason for the
  // empty result.
  UpInfo off = Entry("9.0.0.0", 2);
  off.on = 0;
  // An empty srcver sets no limit, while a filled one must hold the installed version. Type 2
  // takes the zip address and digest, type 1 those of the installer.
  const Case cases[] = {
      {"same version skipped", {{0, Entry("1.0.0.5", 2)}}, "", ""},
      {"short newer version applies", {{0, Entry("1.0.1", 2)}}, "https://h/1.0.1.zip", "zip-1.0.1"},
      {"installer address for type 1", {{0, Entry("1.0.1", 1)}}, "https://h/1.0.1.exe", "exe-1.0.1"},
      {"other types give no address", {{0, Entry("1.0.1", 3)}}, "", ""},
      {"srcver without ours skips", {{0, Entry("1.0.1", 2, 1, 0, {"1.0.0.4"})}}, "", ""},
      {"srcver with ours applies", {{0, Entry("1.0.1", 2, 1, 0, {"1.0.0.5", "1.0.0.6"})}}, "https://h/1.0.1.zip",
       "zip-1.0.1"},
      {"srcver is compared as text", {{0, Entry("1.0.1", 2, 1, 0, {"1.0.0.05"})}}, "", ""},
      {"off entries are ignored", {{0, off}}, "", ""},
      // Entries are compared with the installed version, not with each other.
      {"later lower entry wins", {{0, Entry("3.0", 2)}, {1, Entry("2.0", 1)}}, "https://h/2.0.exe", "exe-2.0"},
  };
  for (const Case& c : cases) {
    UpdateDecision decision = DecideUpdate(c.entries, "1.0.0.5");
    EXPECT_EQ(decision.downloadUrl, c.url) << c.what;
    EXPECT_EQ(decision.expectedSha256, c.digest) << c.what;
  }
}

TEST(DecideUpdate, LastPassingEntryDecidesFlagsNotesAndVersionButNotAMissingAddress) {
  UpInfoMap entries{{0, Entry("1.0.1", 2, 0, 0, {}, {"first"})}, {1, Entry("1.0.2", 3, 1, 1, {}, {"a", "b"})}};
  UpdateDecision decision = DecideUpdate(entries, "1.0.0.5");
  EXPECT_EQ(decision.downloadUrl, "https://h/1.0.1.zip");
  EXPECT_EQ(decision.expectedSha256, "zip-1.0.1");
  EXPECT_TRUE(decision.showWindow);
  EXPECT_TRUE(decision.manualOnly);
  EXPECT_EQ(decision.notes, (std::map<int, std::string>{{0, "a"}, {1, "b"}}));
  EXPECT_EQ(decision.newVersion, "1.0.2");
}

TEST(ChooseRoad, WindowUnlessSilentOrManualOnlyOnAnAutomaticCheck) {
  struct Case {
    bool notify, manual, userAsked;
    UpdateRoad road;
  };
  // Without notify the road is silent in every row, whatever manual says. The manual flag stops
  // the update only together with notify and when the user did not ask.
  const Case cases[] = {
      {false, false, false, UpdateRoad::kSilent}, {false, true, false, UpdateRoad::kSilent},
      {false, true, true, UpdateRoad::kSilent},   {true, false, false, UpdateRoad::kWindow},
      {true, true, false, UpdateRoad::kManualOnlyStop}, {true, true, true, UpdateRoad::kWindow},
  };
  for (const Case& c : cases) {
    UpdateDecision decision;
    decision.showWindow = c.notify;
    decision.manualOnly = c.manual;
    EXPECT_EQ(ChooseRoad(decision, c.userAsked), c.road) << c.notify << c.manual << c.userAsked;
  }
}

TEST(DownloadTarget, FileNameAndLowerCaseExtensionFromTheAddress) {
  struct Case {
    const wchar_t* url;
    const wchar_t* fileName;
    const wchar_t* extension;
  };
  // Both slash and backslash end a folder part. The file name keeps its case while the extension
  // is lowered, and a name without a dot is its own extension.
  const Case cases[] = {
      {L"https://h/packages/Update.ZIP", L"Update.ZIP", L"zip"},
      {L"https://h/a\\b\\Setup.Exe", L"Setup.Exe", L"exe"},
      {L"https://h/packages/noext", L"noext", L"noext"},
      {L"bare.zip", L"bare.zip", L"zip"},
  };
  for (const Case& c : cases) {
    DownloadTarget target = MakeDownloadTarget(c.url, L"/tmp/d/");
    EXPECT_EQ(target.fileName, c.fileName);
    // The folder is passed with its closing separator, and the path is that folder followed
    // directly by the file name.
    EXPECT_EQ(target.path, std::wstring(L"/tmp/d/") + c.fileName);
    EXPECT_EQ(target.extension, c.extension);
  }
  // An address ending in a separator names no file, and is refused by the start-up.
  EXPECT_FALSE(IsBareFileName(MakeDownloadTarget(L"https://h/packages/", L"/tmp/d/").fileName));
}

TEST(DownloadTarget, OutsideTextIsABareNameOrAPlainWord) {
  for (const wchar_t* name : {L"ZROCR", L"ZROCR.exe", L"a b.zip"}) EXPECT_TRUE(IsBareFileName(name)) << name;
  // "." and ".." hold no separator but name folders, so they are refused along with empty text and
  // anything with a slash or backslash.
  for (const wchar_t* name : {L"", L".", L"..", L"../ZROCR", L"bin/ZROCR", L"..\\x", L"/usr/bin/sh"})
    EXPECT_FALSE(IsBareFileName(name)) << name;
  // A plain word is narrower than a bare name: hyphen, underscore and digits pass, but a dot or a
  // blank, both fine in a file name, do not.
  for (const wchar_t* key : {L"zrocr", L"zr_ocr-2"}) EXPECT_TRUE(IsPlainWord(key)) << key;
  for (const wchar_t* key : {L"", L"../x", L"a b", L"a/b", L"a.b", L"产品"}) EXPECT_FALSE(IsPlainWord(key)) << key;
}

}  // namespace
