// The statistics record: how the event list is read, and the envelope text that is
// encrypted, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StatsUpload.h"

namespace {

using Talk2Svr::CJsonDoc;
using Pieces = std::vector<std::string>;

// A separator closes the piece before it and the end of the text closes the last one, so "a,b,"
// and "a,b" give the same two pieces, while "," alone gives one empty piece.
TEST(StatsEnvelopeTest, SplitTextKeepsEmptyPiecesAndTreatsTheEndAsASeparator) {
  struct Case {
    const char* text;
    const char* separator;
    Pieces pieces;
  };
  const Case cases[] = {
      {"", ",", {}},
      {"a", ",", {"a"}},
      {"a,b,", ",", {"a", "b"}},
      {"a,b", ",", {"a", "b"}},
      {"a,,b", ",", {"a", "", "b"}},
      {",", ",", {""}},
      {"a<>b<>", "<>", {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Talk2Svr::SplitText(c.text, c.separator), c.pieces) << c.text;
}

// Only the first bar divides an entry, so FInv4|a|b has the id FInv4 and the ts a|b. Entries
// without a bar are dropped, and if none is left the gnlist member is not created at all.
TEST(StatsEnvelopeTest, EventListBecomesDatasInOrder) {
  struct Case {
    const char* events;
    const char* gnlist;  // the compact "gnlist" member, or "" when it must be absent
  };
  const Case cases[] = {
      {"FSola|3,FBatch|0,", R"({"datas":[{"id":"FSola","ts":"3"},{"id":"FBatch","ts":"0"}]})"},
      {"FSola|3", R"({"datas":[{"id":"FSola","ts":"3"}]})"},
      {"nobar,FPdfocr|2,", R"({"datas":[{"id":"FPdfocr","ts":"2"}]})"},
      {"FInv4|a|b,", R"({"datas":[{"id":"FInv4","ts":"a|b"}]})"},
      {"", ""},
      {"nobar", ""},
  };
  for (const auto& c : cases) {
    CJsonDoc document;
    Talk2Svr::ParseEventList(document, c.events);
    if (*c.gnlist == '\0') {
      EXPECT_FALSE(document.root.isMember("gnlist")) << c.events;
      continue;
    }
    // The member moves into a document of its own so that Write gives just its text, which ends in
    // a newline.
    CJsonDoc gnlist;
    gnlist.root = document.root["gnlist"];
    EXPECT_EQ(gnlist.Write(), std::string(c.gnlist) + "\n") << c.events;
  }
}

TEST(StatsEnvelopeTest, EnvelopeMatchesTheGoldenText) {
  Talk2Svr::StatsRecord record;
  record.mid = "0123456789ABCDEF0123456789ABCDEF";
  record.app = "ocrapp";
  record.ver = "1005";
  record.pos = "web01";
  record.time = "1700000000";
  record.os = "linux";
  std::ifstream golden(ZROCR_TEST_FIXTURES "/stats_envelope.golden", std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  // A golden file that cannot be opened would leave the expected text empty; this says so before
  // the comparison.
  ASSERT_FALSE(expected.str().empty());
  EXPECT_EQ(Talk2Svr::BuildStatsEnvelope(record, "FSola|3,FBatch|0,broken,FInv4|a|b,", "zrocr-stats#2026!"),
            expected.str());
}

TEST(StatsEnvelopeTest, MissingAppAndOsAreSentAsEmptyTexts) {
  Talk2Svr::StatsRecord record;
  record.mid = "M";
  CJsonDoc document;
  Talk2Svr::AddUinfoBlock(document, record);
  // The type is checked as well because asString also gives empty text for a null value.
  EXPECT_TRUE(document.root["uinfo"]["app"].isString());
  EXPECT_EQ(document.root["uinfo"]["app"].asString(), "");
  EXPECT_EQ(document.root["uinfo"]["os"].asString(), "");
  EXPECT_EQ(document.root["uinfo"]["act"].asString(), "app");
}

TEST(StatsEnvelopeTest, ARecordTooLongForOneUploadIsNotCutOff) {
  // A record that does not fit gives an empty body, not a shortened one.
  EXPECT_EQ(Talk2Svr::BuildStatsPostBody(std::string(4000, 'x'), "Hx3RkP8wZq2LbN6t"), "");
}

TEST(StatsEnvelopeTest, AnUploadWithoutMachineIdSendsNothing) {
  Talk2Svr::StatsUploadJob job;
  job.events = "FSola|1,";
  // With events but no mid, the thread procedure returns 1.
  EXPECT_EQ(Talk2Svr::TongjiThreadProc(job), 1u);
}

}  // namespace
