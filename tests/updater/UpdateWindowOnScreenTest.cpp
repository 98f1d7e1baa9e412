// The update window of a real zrupdate process on its own X server, against the
// stand-in update server over TLS: offer, download, unpack over the program folder,
// restart of the product. A screenshot of the offer is kept for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "XvfbSession.h"

namespace {

using namespace updater_test;

template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The window's place on the screen, from xdotool's shell output.
std::map<std::string, int> WindowGeometry(const std::string& title) {
  std::string ids, shell;
  xvfb::Run({"xdotool", "search", "--name", title}, &ids);
  std::istringstream idLines(ids);
  std::string id;
  std::getline(idLines, id);
  std::map<std::string, int> geometry;
  if (id.empty() || xvfb::Run({"xdotool", "getwindowgeometry", "--shell", id}, &shell) != 0) return geometry;
  std::istringstream lines(shell);
  for (std::string line; std::getline(lines, line);) {
    auto equals = line.find('=');
    if (equals != std::string::npos) geometry[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
  }
  return geometry;
}

void ClickAt(int x, int y) {
  xvfb::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  xvfb::Run({"xdotool", "click", "1"});
}

TEST(UpdateWindowOnScreen, DownloadsInstallsAndRestartsTheProduct) {
  xvfb::Session session;
  ASSERT_TRUE(session.ok());
  UpdateServer server;
  TempFolder folder;
  const fs::path program = folder.path() / "program", temp = folder.path() / "tmp", marker = folder.path() / "restarted";
  // A name no other process has: the restart ends every process of the product's name.
  const std::string product = "zrprod-" + std::to_string(getpid());
  CopyUpdaterInto(program);
  fs::create_directories(temp);
  WriteText(program / "settings.ini", "[update]\nurl=" + server.base() + "\nca_file=" + server.caFile().string() + "\n");
  WriteText(program / product, "#!/bin/sh\n");
  fs::permissions(program / product, fs::perms::owner_all, fs::perm_options::replace);
  WriteZip(server.dataDir() / "packages" / "u.zip",
           {{product, "#!/bin/sh\necho restarted > '" + marker.string() + "'\n"}, {"readme.txt", "new readme"}});
  WriteText(server.dataDir() / "zrocr_up.json",
            R"({"update":[{"upver":"9.0.0.1","zipurl":"${BASE}/packages/u.zip","zipsha256":"${SHA256:u.zip}",
                "type":2,"notify":1,"manual":0,"on":1,
                "msg":["1. 识别速度提升","2. 修正表格导出的问题","3. 新增英文界面"]}]})");

  RunningProgram updater({(program / "zrupdate").string(), "-o=zrocr", "-e=" + product, "-c=zrocr"},
                         {"TMPDIR=" + temp.string(), "DISPLAY=" + session.display()});
  std::map<std::string, int> window;
  ASSERT_TRUE(WaitFor([&] { return !(window = WindowGeometry("Velmora")).empty(); }, 15)) << updater.Output();
  EXPECT_EQ(window["WIDTH"], 400);
  EXPECT_EQ(window["HEIGHT"], 446);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  fs::create_directories(fs::path(UPDATER_SCREENSHOT).parent_path());
  EXPECT_EQ(xvfb::Run({"/usr/bin/python3", ZROCR_SOURCE_DIR "/tests/toolkit/screenshot.py", UPDATER_SCREENSHOT,
                       std::to_string(window["X"]), std::to_string(window["Y"]), "400", "446"}),
            0);

  // A second updater of the product raises this window through the X server and leaves.
  EXPECT_EQ(RunProgram({(program / "zrupdate").string(), "-o=zrocr", "-e=" + product, "-c=zrocr", "-m=1"},
                       {"TMPDIR=" + temp.string(), "DISPLAY=" + session.display()}, 10),
            0);
  EXPECT_FALSE(WindowGeometry("Velmora").empty());

  // The one button at a time sits in the same place: 立即更新, then 立即重启.
  const int buttonX = window["X"] + 200, buttonY = window["Y"] + 392;
  ClickAt(buttonX, buttonY);
  const fs::path log = program / "zrupdate.log";
  ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("readme.txt copy ok") != std::string::npos; }, 20))
      << ReadText(log);
  EXPECT_EQ(ReadText(program / "readme.txt"), "new readme");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ClickAt(buttonX, buttonY);

  EXPECT_EQ(updater.Wait(10), 1) << updater.Output();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(marker); }, 10)) << ReadText(log);
  EXPECT_EQ(ReadText(marker), "restarted\n");
  EXPECT_NE(ReadText(log).find("APP Exit!"), std::string::npos);
}

}  // namespace
