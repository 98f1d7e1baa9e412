/*
 * Lays out the folder, runs the probe through a shell and sorts its standard output line by line
 * into boxes, rows and facts. Everything must be in place before popen starts the command.
 */
#include "ProbeRun.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace scribon_test;

ProbeResult RunProbe(const ServicesProcess& server, const std::vector<std::string>& arguments,
                     const ScratchFolder& folder, bool display) {
  // copy_file throws if the target exists, so each run needs a fresh folder.
  fs::copy_file(std::string(ZROCR_TEST_BINARY_DIR) + "/main_window_probe", folder / "main_window_probe");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR)) {
    if (entry.path().extension() == ".so" || entry.path().filename() == "Docwright") fs::create_symlink(entry.path(), folder / entry.path().filename().string());
  }
  WriteFile(folder / "settings.ini", SettingsFor(server));
  fs::create_directory(folder / "tmp");
  fs::create_directory(folder / "config");
  // The limit only stops a probe that hangs, below the test runner's own limit.
  std::string command = "cd / && timeout 240 env " + std::string(display ? "" : "-u DISPLAY ") + "TMPDIR='" +
                        (folder / "tmp") + "' XDG_CONFIG_HOME='" + (folder / "config") + "' '" +
                        (folder / "main_window_probe") + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  ProbeResult result;
  FILE* output = popen(command.c_str(), "r");
  char line[8192];
  while (output && std::fgets(line, sizeof line, output)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // Only the first space splits: "row 0 a b" gives the key "row" and the value "0 a b". A line
    // without a space becomes a fact with an empty value, and a repeated fact keeps its last
    // value.
    const std::size_t space = text.find(' ');
    const std::string key = text.substr(0, space), value = space == std::string::npos ? "" : text.substr(space + 1);
    if (key == "box") result.boxes.push_back(value);
    else if (key == "row") result.rows.push_back(value);
    else result.facts[key] = value;
  }
  if (output) pclose(output);
  return result;
}
