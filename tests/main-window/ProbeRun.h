// Runs main_window_probe from a program folder of its own (the probe copied,
// the build's libraries and Docwright linked beside it, settings.ini for the
// server) and gathers the facts it prints, one "key value" a line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ScribonHarness.h"

struct ProbeResult {
  std::map<std::string, std::string> facts;
  std::vector<std::string> boxes;  // the texts of the message boxes shown
  std::vector<std::string> rows;   // "row N TEXT" lines, in order
};

// With display false the probe runs headless (DISPLAY unset); otherwise on the
// display of the environment.
ProbeResult RunProbe(const scribon_test::ServicesProcess& server, const std::vector<std::string>& arguments,
                     const scribon_test::ScratchFolder& folder, bool display = false);
