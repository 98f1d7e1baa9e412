// The OCR road measured against the reference tools, in one run:
//  - preparing a 4000 x 3000 photo for upload (decode, re-encode as JPEG) against
//    libjpeg-turbo's cjpeg encoding the same picture;
//  - the stand-in service's warm recognition of a page against the tesseract command line
//    on the same picture (which loads its models every time);
//  - the service's character error rate on generated Chinese and English pages, one pair
//    drawn as at 96 dpi (as PDF pages are rendered), beside the command line's.
#include "PicturePreparation.h"
#include "ScribonHarness.h"
#include "TextPicture.h"
#include "platform/codepage.h"

#include <FreeImage.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace scribon_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSignKey = "ZrocrOcrSignKey0123456789abcdefg";

double BestOf(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto started = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - started).count());
  }
  return best;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

// Smooth colour fields with fine texture and noise, so that the encoder works as on a photo.
void WritePhoto(const std::string& path, int width, int height) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  std::mt19937 random(1);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) {
      double shade = 0.5 + 0.25 * std::sin(x / 97.0) + 0.25 * std::cos(y / 61.0 + x / 400.0);
      row[3 * x + 0] = BYTE(std::clamp(int(255 * shade * 0.8) + noise(random), 0, 255));
      row[3 * x + 1] = BYTE(std::clamp(int(255 * (1 - shade)) + noise(random), 0, 255));
      row[3 * x + 2] = BYTE(std::clamp(int(128 + 100 * std::sin((x + y) / 23.0)) + noise(random), 0, 255));
    }
  }
  FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0);
  FreeImage_Unload(bitmap);
}

void PreparationAgainstCjpeg(const ScratchFolder& scratch) {
  std::string photo = scratch / "photo.bmp";
  WritePhoto(photo, 4000, 3000);
  std::wstring widePhoto = Utf8ToWide(photo);
  double prepare = BestOf(3, [&] {
    scribon::UploadFile upload = scribon::PrepareUploadImage(widePhoto.c_str());
    if (upload.empty()) std::fprintf(stderr, "preparation failed\n");
  });
  double cjpeg = BestOf(3, [&] { RunCommand("cjpeg -quality 75 -outfile '" + (scratch / "c.jpg") + "' '" + photo + "'"); });
  std::printf("picture preparation, 4000 x 3000 photo: %.3f s; cjpeg %.3f s; ratio %.2f\n", prepare, cjpeg, prepare / cjpeg);
}

std::string RecognizeWithService(const ServicesProcess& server, const std::string& picturePath) {
  std::string picture = ReadFile(picturePath);
  std::string body = "image=" + httplib::detail::encode_query_param(Base64(picture)) +
                     "&soft=zrocr&sign=" + Md5Hex("zrocr" + Md5Hex(picture) + kSignKey);
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(120, 0);
  auto result = client.Post("/api/ocr/b/accurate", body, "application/x-www-form-urlencoded");
  Json::Value reply;
  Json::CharReaderBuilder builder;
  std::string errors, text;
  std::istringstream stream(result ? result->body : "");
  if (!Json::parseFromStream(builder, stream, &reply, &errors)) return text;
  for (const auto& word : reply["data"]["words_result"]) text += word["words"].asString() + "\n";
  return text;
}

std::string RecognizeWithCommandLine(const std::string& picturePath) {
  return RunCommand("tesseract '" + picturePath + "' stdout -l chi_sim+eng 2>/dev/null");
}

const std::vector<std::string> kChinesePage = {
    "光学字符识别是把图片中的文字转换成可以编辑的文本",
    "用户可以截取屏幕上的区域，也可以打开图片或者文件",
    "识别的结果显示在窗口中，可以复制，也可以保存为文档",
    "批量识别时，每一张图片的文字按照顺序写进同一个文件",
    "发票和证件的识别会把每一个字段放在固定的位置上",
    "程序在退出之前会询问用户，并且上传使用的次数",
};
const std::vector<std::string> kEnglishPage = {
    "Optical character recognition turns pictures of text into",
    "text that can be edited. The user may capture a region of",
    "the screen, open a picture or a PDF document, and copy the",
    "recognised blocks or save them as a Word document. Batches",
    "write every picture's text into one file, in the order of",
    "the list, with one block on each line of the output file.",
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

void WarmRecognitionAgainstCommandLine(const ScratchFolder& scratch, const ServicesProcess& server) {
  std::string page = scratch / "mixed.png";
  std::vector<std::string> lines(kChinesePage.begin(), kChinesePage.begin() + 3);
  lines.insert(lines.end(), kEnglishPage.begin(), kEnglishPage.begin() + 3);
  zrocr_pictures::WriteTextPng(lines, 32, page);
  RecognizeWithService(server, page);  // loads the engine
  double service = BestOf(3, [&] { RecognizeWithService(server, page); });
  double commandLine = BestOf(3, [&] { RecognizeWithCommandLine(page); });
  std::printf("warm recognition of a page: service %.3f s; tesseract command line %.3f s; ratio %.2f\n", service,
              commandLine, service / commandLine);
}

void CharacterErrorRates(const ScratchFolder& scratch, const ServicesProcess& server) {
  struct PageCase {
    const char* name;
    const std::vector<std::string>* lines;
    double fontPixels;
  };
  // 12 pt is 50 pixels at 300 dpi and 16 at 96 dpi; 8 pt and 7 pt at 96 dpi are 10.7 and 9.3.
  const PageCase kPages[] = {
      {"Chinese, 12 pt at 300 dpi", &kChinesePage, 50},
      {"English, 12 pt at 300 dpi", &kEnglishPage, 50},
      {"Chinese, 12 pt at 96 dpi", &kChinesePage, 16},
      {"English, 12 pt at 96 dpi", &kEnglishPage, 16},
      {"Chinese, 8 pt at 96 dpi", &kChinesePage, 10.7},
      {"English, 8 pt at 96 dpi", &kEnglishPage, 10.7},
      {"Chinese, 7 pt at 96 dpi", &kChinesePage, 9.3},
      {"English, 7 pt at 96 dpi", &kEnglishPage, 9.3},
  };
  for (const auto& page : kPages) {
    std::string path = scratch / (std::string("page") + std::to_string(&page - kPages) + ".png");
    zrocr_pictures::WriteTextPng(*page.lines, page.fontPixels, path);
    std::string expected = Joined(*page.lines);
    double service = zrocr_pictures::CharacterErrorRate(expected, RecognizeWithService(server, path));
    double commandLine = zrocr_pictures::CharacterErrorRate(expected, RecognizeWithCommandLine(path));
    std::printf("character error rate, %s: service %.1f%%; tesseract command line %.1f%%\n", page.name,
                100 * service, 100 * commandLine);
  }
}

}  // namespace

int main() {
  ScratchFolder scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  PreparationAgainstCjpeg(scratch);
  ServicesProcess server;
  WarmRecognitionAgainstCommandLine(scratch, server);
  CharacterErrorRates(scratch, server);
  return 0;
}
