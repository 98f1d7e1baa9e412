// A page of many lines is read by several engines at once: the pieces it is split into,
// and the words coming back in reading order with boxes in the picture's pixels.
#include "OcrModuleLayout.h"
#include "ScribonHarness.h"
#include "TextPicture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <future>
#include <sstream>

using namespace scribon_test;

namespace {

// Tests the splitting of a page at two levels. The first two tests call the layout functions
// directly on made-up line boxes, so they need no picture and no server. The later ones draw text
// into a PNG, post it to a running services process through Recognize, and hand the reply to
// ExpectReadInOrder, which compares it index by index with the lines as drawn. Reading order is
// therefore the order of the drawn lines: the whole left column, then the whole right one.
constexpr const char* kSignKey = "ZrocrOcrSignKey0123456789abcdefg";

// Edges are exclusive on the right and bottom, so boxes that only touch do not overlap: a piece
// ending at y 30 leaves a line starting at y 30 alone.
bool Overlaps(const services::PixelRect& a, const services::PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Shared edges count as inside, so a piece may fit its lines exactly.
bool Contains(const services::PixelRect& outer, const services::PixelRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Lines of 20 pixels every 30, in columns 400 pixels apart; blocks holds each block's line count.
std::vector<services::LayoutLine> Column(const std::vector<int>& blocks, int columns = 1) {
  // Lines are 350 wide at x 10 or 410, which leaves a gutter of 50 pixels (360 to 410) between two
  // columns and 10 clear rows between lines.
  std::vector<services::LayoutLine> lines;
  int block = 0, y = 10;
  for (int count : blocks) {
    int column = block % columns, x = 10 + 400 * column;
    // y moves down only when a new row of blocks begins, by the line count of the block just
    // before it. With {2, 9} in one column the second block starts at 10 + 60 = 70; with {6, 6} in
    // two columns both start at 10.
    if (column == 0 && block > 0) y += 30 * blocks[block - 1];
    for (int i = 0; i < count; ++i) lines.push_back({{x, y + 30 * i, x + 350, y + 30 * i + 20}, block});
    ++block;
  }
  return lines;
}

// The expected sizes follow from the line count: 12 lines with a minimum of 5 allow only two
// pieces although 16 are wanted, and 11 lines in blocks of 2 and 9 with a minimum of 3 allow
// three, cut as 4, 4, 3 across the block border.
TEST(OcrPageSplit, PiecesCoverEachLineOnceInReadingOrderWithinTheirBlock) {
  struct SplitCase {
    const char* name;
    std::vector<services::LayoutLine> lines;
    int wanted, minLines;
    std::vector<int> expectedSizes;
  };
  const SplitCase kCases[] = {
      {"one block, even shares", Column({12}), 4, 3, {3, 3, 3, 3}},
      {"uneven shares differ by one line", Column({14}), 4, 3, {4, 4, 3, 3}},
      {"pieces never below the minimum", Column({12}), 16, 5, {6, 6}},
      {"blocks one below the other share pieces", Column({2, 9}), 4, 3, {4, 4, 3}},
      {"many short blocks split evenly", Column({2, 5, 3, 4, 3, 1}), 9, 2, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"two columns never share a piece", Column({6, 6}, 2), 2, 3, {6, 6}},
      {"lines without a clear gap between them stay in one piece", [] {
         auto lines = Column({8});
         // Each box now ends one pixel above the next line's top, too little for a cut, so all 8
         // lines must stay together although four pieces are wanted.
         for (auto& line : lines) line.box.bottom = line.box.top + 29;
         return lines;
       }(), 4, 2, {8}},
      {"cuts move to the clear gaps of a page scanned askew", [] {
         auto lines = Column({8});
         // All lines but 2 and 5 reach down to the next line's top. The only clear gaps inside the
         // page follow those two, so the cuts give 3, 3, 2 instead of the even 2, 2, 2, 2.
         for (size_t i = 0; i < lines.size(); ++i)
           if (i != 2 && i != 5) lines[i].box.bottom = lines[i].box.top + 30;
         return lines;
       }(), 4, 2, {3, 3, 2}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    // The longest case has 18 lines and ends at y 540, so every line box lies within the 800 x 600
    // page and the pieces can be held to its borders.
    auto pieces = services::GroupIntoPieces(row.lines, row.wanted, row.minLines, 800, 600);
    std::vector<int> sizes;
    for (const auto& piece : pieces) sizes.push_back(int(piece.layout.size()));
    EXPECT_EQ(sizes, row.expectedSizes);
    // Index of the first line that belongs to the current piece. Pieces must take the lines
    // consecutively, so a skipped, repeated or reordered line shows up as a wrong block, a box
    // outside its piece or a box reached by another one.
    size_t next = 0;
    for (const auto& piece : pieces) {
      EXPECT_GE(piece.area.left, 0);
      EXPECT_GE(piece.area.top, 0);
      EXPECT_LE(piece.area.right, 800);
      EXPECT_LE(piece.area.bottom, 600);
      for (size_t i = 0; i < row.lines.size(); ++i) {
        bool own = i >= next && i < next + piece.layout.size();
        if (own) {
          // A piece must still know the block of each of its lines by the line's rows, since one
          // piece can hold lines of several blocks.
          EXPECT_EQ(piece.BlockAt(row.lines[i].box.top, row.lines[i].box.bottom), row.lines[i].block) << "line " << i;
          EXPECT_TRUE(Contains(piece.area, row.lines[i].box)) << "line " << i;
        } else {
          EXPECT_FALSE(Overlaps(piece.area, row.lines[i].box)) << "line " << i << " reached by another piece";
        }
      }
      next += piece.layout.size();
    }
    // Catches lines left over after the last piece, which the loop above cannot see.
    EXPECT_EQ(next, row.lines.size());
  }
  EXPECT_TRUE(services::GroupIntoPieces({}, 4, 3, 800, 400).empty());
}

// A layout that cuts text lines into blocks side by side is not split along, and a line
// read in two pieces is known by its box.
TEST(OcrPageSplit, LinesCutApartAndLinesReadTwiceAreFound) {
  struct LayoutCase {
    const char* name;
    std::vector<services::LayoutLine> lines;
    bool cutApart;
  };
  // Two boxes on nearly the same rows (10 to 30 and 12 to 30), each in its own block, with gap
  // pixels between them. Against the 20 passed below, a gap of 12 means one line cut apart, while
  // 40 means separate blocks.
  auto twoBlocksOneLine = [](int gap) {
    return std::vector<services::LayoutLine>{{{10, 10, 60, 30}, 0}, {{60 + gap, 12, 400, 30}, 1}};
  };
  const LayoutCase kLayouts[] = {
      {"one column", Column({8}), false},
      {"two columns a gutter apart", Column({6, 6}, 2), false},
      {"a line's number set apart in a block of its own", twoBlocksOneLine(12), true},
      {"blocks one below the other", Column({3, 4}), false},
      {"blocks side by side two lines apart", twoBlocksOneLine(40), false},
  };
  for (const auto& row : kLayouts) EXPECT_EQ(services::SplitsLinesApart(row.lines, 20), row.cutApart) << row.name;

  struct BoxCase {
    const char* name;
    services::PixelRect a, b;
    bool same;
  };
  // Sharing some rows is not enough to be the same line: the touching pair overlaps in 5 of 27
  // rows (675 to 680) and must stay two lines. The part of a line has the same rows and lies
  // within the other's width, so it counts as read twice.
  const BoxCase kBoxes[] = {
      {"the same box", {49, 653, 400, 680}, {49, 653, 400, 680}, true},
      {"a part of the line", {49, 653, 400, 680}, {49, 653, 90, 680}, true},
      {"the next line", {49, 653, 400, 680}, {49, 696, 400, 723}, false},
      {"lines that touch", {49, 653, 400, 680}, {49, 675, 400, 702}, false},
      {"side by side", {10, 10, 200, 30}, {300, 10, 500, 30}, false},
  };
  for (const auto& row : kBoxes) EXPECT_EQ(services::SameLineRead(row.a, row.b), row.same) << row.name;
}

struct ReadLine {
  std::string text;
  services::PixelRect box;
};

// Returns an empty list when the request fails or the reply is not JSON; the line count check in
// ExpectReadInOrder then reports it.
std::vector<ReadLine> Recognize(const ServicesProcess& server, const std::string& picture) {
  // Base64 can contain + and =, which have meanings of their own in a form body, so the image is
  // percent-encoded. The sign is computed over the MD5 of the raw picture bytes, not of the
  // encoded text.
  std::string body = "image=" + httplib::detail::encode_query_param(Base64(picture)) +
                     "&soft=zrocr&sign=" + Md5Hex("zrocr" + Md5Hex(picture) + kSignKey);
  httplib::Client client("127.0.0.1", server.port());
  // Up to 120 seconds without data are allowed, as recognizing a full page can take long.
  client.set_read_timeout(120, 0);
  auto result = client.Post("/api/ocr/b/accurate", body, "application/x-www-form-urlencoded");
  std::vector<ReadLine> lines;
  Json::Value reply;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream stream(result ? result->body : "");
  if (!Json::parseFromStream(builder, stream, &reply, &errors)) return lines;
  for (const auto& word : reply["data"]["words_result"]) {
    const auto& at = word["location"];
    int left = at["left"].asInt(), top = at["top"].asInt();
    // The reply gives a corner and a size; the comparison needs edges, so width and height are
    // added to left and top.
    lines.push_back({word["words"].asString(), {left, top, left + at["width"].asInt(), top + at["height"].asInt()}});
  }
  return lines;
}

const std::vector<std::string> kLeftColumn = {
    "Alpha reads the first column", "from the top of the page down", "to the end of its last line",
    "before the second one starts", "every line its own sentence", "so that the order shows",
    "whether the pieces came back", "in the order of reading",
};
const std::vector<std::string> kRightColumn = {
    "Bravo holds the second column", "which a reader takes only", "once the first is finished",
    "and never line by line across", "the gutter between the two", "columns of this test page",
    "which has sixteen lines", "in all and two blocks",
};

const std::vector<std::string> kChineseLines = {
    "光学字符识别是把图片中的文字转换成可以编辑的文本", "用户可以截取屏幕上的区域，也可以打开图片或者文件",
    "识别的结果显示在窗口中，可以复制，也可以保存为文档", "批量识别时，每一张图片的文字按照顺序写进同一个文件",
    "发票和证件的识别会把每一个字段放在固定的位置上", "程序在退出之前会询问用户，并且上传使用的次数",
    "扫描的文件和拍摄的照片都可以交给程序识别", "识别完成以后，窗口会显示所用的时间和页数",
};

// Letters in either case: small text is read with w and W alike.
std::string FirstCharacter(const std::string& text) {
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0])))
    return std::string(1, char(std::tolower(static_cast<unsigned char>(text[0]))));
  // UTF-8 continuation bytes have the form 10xxxxxx, so the loop takes in the rest of a multi-byte
  // character: all three bytes of 光, for example. Empty text skips the loop and gives an empty
  // string.
  size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) ++length;
  return text.substr(0, length);
}

// Each drawn line is found once, in drawing order, with its box where it was drawn and its
// first character (which a piece cut at the line's start would lose).
void ExpectReadInOrder(const std::vector<ReadLine>& read, const zrocr_pictures::TextPicture& drawn, int tolerance) {
  // The counts must match before both lists are indexed together. The assertion leaves only this
  // helper, so the caller goes on with its next page.
  ASSERT_EQ(read.size(), drawn.lines.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(drawn.lines[i].text);
    EXPECT_LT(zrocr_pictures::CharacterErrorRate(drawn.lines[i].text, read[i].text), 0.1) << read[i].text;
    // Checked apart from the error rate, which would let it pass: one lost letter of the 28 in
    // "Alpha reads the first column" is an error of only about 0.04.
    EXPECT_EQ(FirstCharacter(read[i].text), FirstCharacter(drawn.lines[i].text)) << read[i].text;
    EXPECT_NEAR(read[i].box.left, drawn.lines[i].left, tolerance);
    EXPECT_NEAR(read[i].box.top, drawn.lines[i].top, tolerance);
    EXPECT_NEAR(read[i].box.right, drawn.lines[i].right, tolerance);
    EXPECT_NEAR(read[i].box.bottom, drawn.lines[i].bottom, tolerance);
  }
}

TEST(OcrPageSplit, SplitPagesComeBackInReadingOrderInPictureCoordinates) {
  ScratchFolder scratch;
  std::vector<std::string> manyLines;
  // Three rounds of 8 + 8 lines give the 48 lines, drawn as a single column.
  for (int i = 0; i < 3; ++i) {
    manyLines.insert(manyLines.end(), kLeftColumn.begin(), kLeftColumn.end());
    manyLines.insert(manyLines.end(), kRightColumn.begin(), kRightColumn.end());
  }
  // 14 English and 6 Chinese lines on a 910 x 1287 page, each Chinese line's number set
  // apart: a layout that cut those lines into blocks side by side had them read twice.
  std::vector<std::string> mixedLines;
  for (int i = 1; i <= 14; ++i) mixedLines.push_back("English line " + std::to_string(i) + " of the mixed test page");
  for (int i = 1; i <= 6; ++i) mixedLines.push_back("第" + std::to_string(i) + "   行中文内容测试");
  zrocr_pictures::PictureLook mixedPage;
  mixedPage.pageWidth = 910;
  mixedPage.pageHeight = 1287;
  struct PageCase {
    const char* name;
    std::vector<std::vector<std::string>> columns;
    double fontPixels;
    int tolerance;
    zrocr_pictures::PictureLook look = {};
  };
  // Small text is read scaled up, so its boxes come back through the scale and the offset.
  const PageCase kPages[] = {
      {"two columns", {kLeftColumn, kRightColumn}, 30, 6},
      {"48 lines of small text", {manyLines}, 12, 4},
      {"a short picture of small Chinese text", {kChineseLines}, 16, 4},
      {"a page of English and Chinese lines", {mixedLines}, 24, 4, mixedPage},
  };
  // One process serves all the pages in turn, so a page must also come out right after others have
  // been read.
  ServicesProcess server;
  for (const auto& page : kPages) {
    SCOPED_TRACE(page.name);
    std::string path = scratch / (std::string(page.name) + ".png");
    auto drawn = zrocr_pictures::WriteColumnsPng(page.columns, page.fontPixels, path, page.look);
    ExpectReadInOrder(Recognize(server, ReadFile(path)), drawn, page.tolerance);
  }
}

// Four requests for the same picture run at once, and each must give the full page in order, with
// no lines missing or mixed in from another request.
TEST(OcrPageSplit, SplitPagesOfSeveralClientsAtOnce) {
  ScratchFolder scratch;
  auto drawn = zrocr_pictures::WriteColumnsPng({kLeftColumn, kRightColumn}, 30, scratch / "page.png");
  std::string picture = ReadFile(scratch / "page.png");
  ServicesProcess server;
  // Declared after the server, so on leaving the test the futures are destroyed first. Those from
  // std::async wait for their threads, which use server and picture by reference.
  std::vector<std::future<std::vector<ReadLine>>> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(std::async(std::launch::async, [&] { return Recognize(server, picture); }));
  for (auto& client : clients) ExpectReadInOrder(client.get(), drawn, 6);
}

}  // namespace
