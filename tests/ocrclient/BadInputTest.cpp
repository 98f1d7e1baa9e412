// Pictures that are not what they should be, and pictures too large to send as they are:
// each gives its code, nothing crashes, and no temporary file stays behind.
#include "ScribonHarness.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <random>

using namespace scribon_test;

namespace {

// A white greyscale picture with a square of noise, which keeps it from compressing small.
void WriteNoisyPicture(const std::string& path, int width, int height, int noiseSide,
                       FREE_IMAGE_FORMAT format = FIF_PNG) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 8);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) row[x] = (x < noiseSide && y < noiseSide) ? BYTE(random()) : 255;
  }
  FreeImage_Save(format, bitmap, path.c_str(), format == FIF_PNG ? PNG_Z_BEST_SPEED : JPEG_QUALITYGOOD);
  FreeImage_Unload(bitmap);
}

struct Upload {
  std::string bytes;
  int width = 0, height = 0;
  FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
};

Upload DecodeUpload(const Json::Value& record) {
  std::string body = record["body"].asString();
  std::string encoded = body.substr(6, body.find('&') == std::string::npos ? std::string::npos : body.find('&') - 6);
  // Undo the form encoding and the Base64.
  std::string base64;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      base64 += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      base64 += encoded[i];
    }
  }
  Upload upload;
  std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  unsigned value = 0;
  int bits = 0;
  for (char c : base64) {
    if (c == '=') break;
    value = (value << 6) | unsigned(table.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      upload.bytes += char((value >> bits) & 0xff);
    }
  }
  FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(upload.bytes.data()), DWORD(upload.bytes.size()));
  upload.format = FreeImage_GetFileTypeFromMemory(memory, 0);
  FIBITMAP* bitmap = FreeImage_LoadFromMemory(upload.format, memory, FIF_LOAD_NOPIXELS);
  if (bitmap) {
    upload.width = FreeImage_GetWidth(bitmap);
    upload.height = FreeImage_GetHeight(bitmap);
    FreeImage_Unload(bitmap);
  }
  FreeImage_CloseMemory(memory);
  return upload;
}

TEST(BadInput, BrokenPicturesGiveTheirCodes) {
  struct BrokenCase {
    const char* name;
    std::string path;
    int code;
  };
  ScratchFolder scratch;
  std::string largeJunk(0x100000 + 1, 'x');
  WriteFile(scratch / "large_junk.png", largeJunk);
  WriteNoisyPicture(scratch / "large.png", 1400, 1400, 1100);
  WriteNoisyPicture(scratch / "whole.jpg", 600, 400, 300, FIF_JPEG);
  WriteFile(scratch / "truncated.jpg", ReadFile(scratch / "whole.jpg").substr(0, ReadFile(scratch / "whole.jpg").size() / 3));
  WriteFile(scratch / "large_truncated.png", ReadFile(scratch / "large.png").substr(0, 0x100000 + 10));
  const BrokenCase kCases[] = {
      {"empty file", Fixture("empty.png"), 3},
      {"missing file", scratch / "missing.png", 3},
      {"folder", scratch.path(), 3},
      // Small files go as they are; the service cannot read them and says so: the
      // picture's fault (3), not the service's.
      {"truncated picture", Fixture("truncated.png"), 3},
      {"truncated JPEG", scratch / "truncated.jpg", 3},
      {"not a picture", Fixture("not_a_picture.png"), 3},
      // Large files must be decoded to be re-encoded.
      {"large file that is no picture", scratch / "large_junk.png", 1},
      {"large truncated picture", scratch / "large_truncated.png", 1},
  };
  ServicesProcess server;
  ProgramFolder program(SettingsFor(server));
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    auto results = program.Run(row.path, {"GetText_BD", "BankCard"});
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
      EXPECT_EQ(result.code, row.code);
      EXPECT_TRUE(result.sentinelKept);
      EXPECT_TRUE(result.blocks.empty());
    }
    EXPECT_TRUE(program.TempFilesLeft().empty());
  }
}

TEST(BadInput, LargePicturesAreReencodedAndShrunkForUpload) {
  struct LargeCase {
    const char* name;
    int width, height;
    int uploadWidth, uploadHeight;
  };
  const LargeCase kCases[] = {
      {"over 1 MiB keeps its size", 1400, 1400, 1400, 1400},
      {"9000 x 8000 becomes 8192 x 7281", 9000, 8000, 8192, 7281},
  };
  ScratchFolder scratch;
  ServicesProcess server;
  server.SetMode("ocr.record", "1");
  server.SetMode("ocr.reply", "canned");
  server.SetMode("ocr.canned", R"({"code":200,"data":{"words_result":[]}})");
  ProgramFolder program(SettingsFor(server));
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    std::string picture = scratch / (std::to_string(row.width) + ".png");
    WriteNoisyPicture(picture, row.width, row.height, 1100);
    ASSERT_GT(ReadFile(picture).size(), 0x100000u);

    // The size the program is told for its overlay is the uploaded one. Measured on the
    // small case only: each call re-encodes, and the large one takes seconds.
    bool measure = row.width < 2000;
    auto results = program.Run(picture, measure ? std::vector<std::string>{"GetText_BD", "OcrSize"}
                                                : std::vector<std::string>{"GetText_BD"});
    ASSERT_EQ(results.size(), measure ? 2u : 1u);
    EXPECT_EQ(results[0].code, 0);
    if (measure) {
      EXPECT_TRUE(results[1].sizeOk);
      EXPECT_EQ(results[1].width, row.uploadWidth);
      EXPECT_EQ(results[1].height, row.uploadHeight);
    }
    auto records = server.Records();
    ASSERT_FALSE(records.empty());
    Upload upload = DecodeUpload(records.back());
    EXPECT_EQ(upload.format, FIF_JPEG);
    EXPECT_EQ(upload.width, row.uploadWidth);
    EXPECT_EQ(upload.height, row.uploadHeight);
    EXPECT_TRUE(program.TempFilesLeft().empty());
  }
}

}  // namespace
