// The OCR road measured against the reference tools, in one run:
//  - preparing a 4000 x 3000 photo for upload (decode, re-encode as JPEG) against
//    libjpeg-turbo's cjpeg encoding the same picture;
//  - the stand-in service's warm recognition of a page against the tesseract command line
//    on the same picture (which loads its models every time);
//  - the service's character error rate on generated pages of known text, plain and hard
//    (classical lines, rare characters, numbers and units, mixed punctuation, a photo-like
//    background, a page scanned askew, a low-resolution scan), for each choice of models:
//    the service as it was before (the old models, upscaling only, the text as the engine
//    read it) and as it is now, each beside the tesseract command line with the same models.
#include "BenchSupport.h"
#include "PicturePreparation.h"
#include "ScribonHarness.h"
#include "ServiceText.h"
#include "TextPicture.h"
#include "platform/codepage.h"

#include <FreeImage.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <random>

using namespace scribon_test;
using bench::RunCommand;

namespace {

// The models the service loads when none are named in its environment.
constexpr const char* kServiceLanguages = "chi_sim+eng";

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
  auto best = bench::BestInTurns(
      3, {[&] {
            scribon::UploadFile upload = scribon::PrepareUploadImage(widePhoto.c_str());
            if (upload.empty()) std::fprintf(stderr, "preparation failed\n");
          },
          [&] { RunCommand("cjpeg -quality 75 -outfile '" + (scratch / "c.jpg") + "' '" + photo + "'"); }});
  double prepare = best[0], cjpeg = best[1];
  std::printf("picture preparation, 4000 x 3000 photo: %.3f s; cjpeg %.3f s; ratio %.2f\n", prepare, cjpeg, prepare / cjpeg);
}


std::string RecognizeWithCommandLine(const std::string& picturePath, const std::string& languages,
                                     const std::string& environment = "") {
  return RunCommand(environment + "tesseract '" + picturePath + "' stdout -l " + languages + " 2>/dev/null");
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
  RecognizeWithService(server, page, 120);  // loads the engine
  // The command line as it starts (OpenMP on every core) and held to one thread, as the
  // service's engines are: on a busy machine its threads mostly wait for each other.
  auto best = bench::BestInTurns(3, {[&] { RecognizeWithService(server, page, 120); },
                                     [&] { RecognizeWithCommandLine(page, kServiceLanguages); },
                                     [&] { RecognizeWithCommandLine(page, kServiceLanguages, "OMP_THREAD_LIMIT=1 "); }});
  std::printf("warm recognition of a page: service %.3f s; tesseract command line %.3f s, one thread %.3f s; ratio "
              "%.2f (one thread %.2f)\n", best[0], best[1], best[2], best[0] / best[1], best[0] / best[2]);
}

const std::vector<std::string> kClassicalPage = {
    "学而时习之，不亦说乎？有朋自远方来，不亦乐乎？",
    "大学之道，在明明德，在亲民，在止于至善。",
    "床前明月光，疑是地上霜。举头望明月，低头思故乡。",
    "落霞与孤鹜齐飞，秋水共长天一色。",
    "先天下之忧而忧，后天下之乐而乐。",
    "君不见黄河之水天上来，奔流到海不复回。",
};
const std::vector<std::string> kRareCharactersPage = {
    "饕餮盛宴之后，魑魅魍魉皆遁形。",
    "耄耋老人踟蹰于囹圄之外，彳亍而行。",
    "氤氲的雾气里，缱绻旖旎的歌声袅袅。",
    "龃龉既生，觊觎之心难以掩饰。",
    "他名叫张喆，妹妹叫李淼，表哥叫王犇。",
    "醍醐灌顶，鳞次栉比，耳濡目染，煊赫一时。",
};
const std::vector<std::string> kNumbersPage = {
    "2026年12月17日 星期四 上午9:30",
    "体重 65.5 kg，身高 178 cm，体温 36.8℃",
    "合计金额：¥1,280.00 元（含税 13%）",
    "限速 120 km/h，全程约 356.4 公里",
    "面积 89.6 m²，单价 45,800 元/m²",
    "有效期至 2031-06-30，编号 No.20260417",
};
const std::vector<std::string> kPunctuationPage = {
    "他说：“明天见！”然后就走了。",
    "请参阅《用户手册》（第 3 版）第 12 页。",
    "版本 2.1 (beta) 已发布，详见 README.md。",
    "价格：A 类 ¥35；B 类 ¥48、C 类 ¥60……",
    "问题？答案！还有【注意】事项。",
    "Email: help@zrocr.cn, 电话：010-8888-6666",
};
const std::vector<std::string> kMixedPage = {
    kChinesePage[0], kChinesePage[1], kChinesePage[2], kEnglishPage[0], kEnglishPage[1], kEnglishPage[2],
};

struct PageCase {
  const char* name;
  const std::vector<std::string>* lines;
  double fontPixels;
  zrocr_pictures::PictureLook look;
};

// 12 pt is 50 pixels at 300 dpi, 16 at 96 dpi and 12 at 72 dpi; 8 pt and 7 pt at 96 dpi
// are 10.7 and 9.3.
const PageCase kPages[] = {
    {"Chinese, 12 pt at 300 dpi", &kChinesePage, 50, {}},
    {"English, 12 pt at 300 dpi", &kEnglishPage, 50, {}},
    {"Chinese, 12 pt at 96 dpi", &kChinesePage, 16, {}},
    {"English, 12 pt at 96 dpi", &kEnglishPage, 16, {}},
    {"Chinese, 8 pt at 96 dpi", &kChinesePage, 10.7, {}},
    {"English, 8 pt at 96 dpi", &kEnglishPage, 10.7, {}},
    {"Chinese, 7 pt at 96 dpi", &kChinesePage, 9.3, {}},
    {"English, 7 pt at 96 dpi", &kEnglishPage, 9.3, {}},
    {"classical and literary, 12 pt at 96 dpi", &kClassicalPage, 16, {}},
    {"less common characters, 12 pt at 96 dpi", &kRareCharactersPage, 16, {}},
    {"numbers, units and dates, 12 pt at 96 dpi", &kNumbersPage, 16, {}},
    {"full- and half-width punctuation, 12 pt at 96 dpi", &kPunctuationPage, 16, {}},
    {"photo-like background, 12 pt at 96 dpi", &kMixedPage, 16, {true, 0, 1}},
    {"scanned 2 degrees askew, 12 pt at 96 dpi", &kMixedPage, 16, {false, 2, 1}},
    {"scanned 3 degrees askew, other way, 12 pt at 96 dpi", &kMixedPage, 16, {false, -3, 1}},
    {"low-resolution scan, 12 pt at 96 dpi", &kMixedPage, 16, {false, 0, 4}},
    {"low-resolution scan, 12 pt at 72 dpi", &kMixedPage, 12, {false, 0, 4}},
};

// One column of the table: the service started with some models (and, for the run before,
// its old preparation), or the command line with some models.
struct Reader {
  std::string heading;
  std::string languages;
  const char* preparation;  // null for the command line
};

void CharacterErrorRates(const ScratchFolder& scratch) {
  const std::vector<Reader> kReaders = {
      {"before: service chi_sim+eng", "chi_sim+eng", "upscale"},
      {"service HanS+eng", "HanS+eng", "full"},
      {"command line HanS+eng", "HanS+eng", nullptr},
      {"service chi_sim+HanS+eng", "chi_sim+HanS+eng", "full"},
      {"command line chi_sim+HanS+eng", "chi_sim+HanS+eng", nullptr},
      {"service chi_sim+eng", "chi_sim+eng", "full"},
      {"command line chi_sim+eng", "chi_sim+eng", nullptr},
  };
  std::vector<std::string> paths;
  for (const auto& page : kPages) {
    paths.push_back(scratch / ("page" + std::to_string(paths.size()) + ".png"));
    zrocr_pictures::WriteTextPng(*page.lines, page.fontPixels, paths.back(), page.look);
  }
  std::vector<std::vector<double>> rates(std::size(kPages));
  for (const auto& reader : kReaders) {
    std::unique_ptr<ServicesProcess> server;
    if (reader.preparation) {
      setenv("ZROCR_OCR_LANGUAGES", reader.languages.c_str(), 1);
      setenv("ZROCR_OCR_PREPARATION", reader.preparation, 1);
      server = std::make_unique<ServicesProcess>();
      unsetenv("ZROCR_OCR_LANGUAGES");
      unsetenv("ZROCR_OCR_PREPARATION");
    }
    // All pages at once: the service spreads them over its engines, and each command line
    // keeps to one thread as the service's engines do, since many OpenMP-threaded
    // processes at once slow each other down by orders of magnitude.
    std::vector<std::future<std::string>> reads;
    for (const auto& path : paths) {
      reads.push_back(std::async(std::launch::async, [&, path] {
        return server ? RecognizeWithService(*server, path, 120)
                      : RecognizeWithCommandLine(path, reader.languages, "OMP_THREAD_LIMIT=1 ");
      }));
    }
    for (size_t i = 0; i < std::size(kPages); ++i)
      rates[i].push_back(zrocr_pictures::CharacterErrorRate(Joined(*kPages[i].lines), reads[i].get()));
  }
  std::printf("character error rate (%%), per page and reader; the service now uses %s\n", kServiceLanguages);
  for (size_t column = 0; column < kReaders.size(); ++column)
    std::printf("  column %zu: %s\n", column + 1, kReaders[column].heading.c_str());
  std::printf("%-52s", "page");
  for (size_t column = 0; column < kReaders.size(); ++column) std::printf(" %6zu", column + 1);
  std::printf("\n");
  for (size_t i = 0; i < std::size(kPages); ++i) {
    std::printf("%-52s", kPages[i].name);
    for (double rate : rates[i]) std::printf(" %6.1f", 100 * rate);
    std::printf("\n");
  }
}

}  // namespace

// "--error-rates" measures the character error rates alone.
int main(int argc, char** argv) {
  ScratchFolder scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  bool errorRatesOnly = argc > 1 && std::string(argv[1]) == "--error-rates";
  bench::StartFigureLines();
  if (!errorRatesOnly) {
    PreparationAgainstCjpeg(scratch);
    ServicesProcess server;
    WarmRecognitionAgainstCommandLine(scratch, server);
  }
  CharacterErrorRates(scratch);
  return 0;
}
