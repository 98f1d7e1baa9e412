// Choosing a picture in the real ZROCR (dropped on its single-image page under Xvfb,
// as a person drops it) until the screen shows it: a 4000 x 3000 JPEG and a
// 9000 x 8000 PNG, against choosing an 800 x 600 JPEG in the same run, and beside what
// a decoder alone takes for the same file. The picture counts as shown when the middle
// of the picture area shows its hue: each picture has a hue of its own, so that what the
// screen still shows of the picture before is never taken for it.
#include <FreeImage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "ProgramOnScreen.h"
#include "ScreenPixels.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 3;
constexpr double kJpegGoalSeconds = 0.3;

struct Picture {
  const char* label;
  const char* name;
  int width, height;
  on_screen::Hue hue;
  bool png = false;
  double best = -1;
  double decoder = -1;
};

// The middle of the result window's picture area, where every picture lies once shown.
on_screen::ScreenWindow PictureMiddle(const on_screen::RunningProgram& program) {
  const int x = program.main().x + on_screen::kPictureAreaCorner.x + on_screen::kPictureAreaSize.x / 2;
  const int y = program.main().y + on_screen::kPictureAreaCorner.y + on_screen::kPictureAreaSize.y / 2;
  return {"", x - 40, y - 40, 80, 80};
}

// Seconds from the drop until the screen shows the picture; negative when it never did.
double ChooseUntilShown(on_screen::RunningProgram& program, on_screen::ScreenPixels& screen, const std::string& file,
                        on_screen::Hue hue) {
  const on_screen::ScreenWindow middle = PictureMiddle(program);
  bool dropped = false;
  Clock::time_point released{}, seen{};
  std::thread watcher([&] {
    const auto limit = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < limit) {
      if (screen.HueShare(middle, hue) > 0.9) {
        seen = Clock::now();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  dropped = program.DropFiles({file}, on_screen::kStartPageButton, &released);
  watcher.join();
  if (!dropped || seen == Clock::time_point{}) return -1;
  return std::chrono::duration<double>(seen - released).count();
}

// Back to the start page, and the picture gone from the screen.
bool Clean(on_screen::RunningProgram& program, on_screen::ScreenPixels& screen, on_screen::Hue hue) {
  program.Click(on_screen::kClean);
  return on_screen::RunningProgram::WaitUntil([&] { return screen.HueShare(PictureMiddle(program), hue) < 0.1; }, 30);
}

// What the decoder alone takes: a JPEG decoded at a quarter, a PNG (which cannot be
// decoded reduced) whole.
const char* DecoderName(const Picture& picture) { return picture.png ? "FreeImage full decode" : "djpeg -scale 1/4"; }

double DecoderSeconds(const Picture& picture, const std::string& file) {
  if (picture.png) return bench::BestOf(1, [&] { FreeImage_Unload(FreeImage_Load(FIF_PNG, file.c_str(), 0)); });
  return bench::BestOf(3, [&] { bench::RunCommand("djpeg -scale 1/4 '" + file + "' > /dev/null"); });
}

}  // namespace

int main() {
  scribon_test::ScratchFolder scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  bench::StartFigureLines();
  std::vector<Picture> pictures = {{"800 x 600 JPEG (reference)", "small.jpg", 800, 600, on_screen::Hue::kRed},
                                   {"4000 x 3000 JPEG", "large.jpg", 4000, 3000, on_screen::Hue::kGreen},
                                   {"9000 x 8000 PNG", "huge.png", 9000, 8000, on_screen::Hue::kBlue, true}};
  for (const Picture& picture : pictures)
    if (!on_screen::WriteHuePicture(scratch.path() + "/" + picture.name, picture.width, picture.height, picture.hue))
      return 1;

  on_screen::RunningProgram program;
  if (!program.failure().empty()) {
    std::printf("ZROCR through X input: %s\n", program.failure().c_str());
    return 1;
  }
  on_screen::ScreenPixels screen;
  if (!screen.ok() || !program.ClickAndWaitForChange(on_screen::HomeTile(on_screen::kSingleImage))) return 1;
  // In turns, so that a change in the machine's load touches each alike. Each choice is
  // a file of its own name, so that nothing decoded before is found again.
  for (int round = 0; round < kRounds; ++round) {
    for (Picture& picture : pictures) {
      const std::string file = scratch.path() + "/" + std::to_string(round) + "-" + picture.name;
      fs::create_hard_link(scratch.path() + "/" + picture.name, file);
      const double seconds = ChooseUntilShown(program, screen, file, picture.hue);
      if (seconds < 0) {
        program.Screenshot(std::string("bench-picture-shown-") + picture.name);
        std::printf("%s: not shown\n", picture.label);
        return 2;
      }
      if (picture.best < 0 || seconds < picture.best) picture.best = seconds;
      if (!Clean(program, screen, picture.hue)) return 3;
    }
  }
  for (Picture& picture : pictures) picture.decoder = DecoderSeconds(picture, scratch.path() + "/" + picture.name);

  const double reference = pictures[0].best;
  int status = 0;
  for (const Picture& picture : pictures) {
    std::printf("choosing a %-27s until shown: %.3f s; %.2f x the 800 x 600 choice; %s alone %.3f s", picture.label,
                picture.best, picture.best / reference, DecoderName(picture), picture.decoder);
    if (picture.width == 4000) {
      std::printf("; goal %.1f s%s", kJpegGoalSeconds, picture.best <= kJpegGoalSeconds ? " (met)" : " (missed)");
      if (picture.best > kJpegGoalSeconds) status = 4;
    }
    std::printf("\n");
  }
  std::printf("%s\n", bench::MachineLine().c_str());
  return status;
}
