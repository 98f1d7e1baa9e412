// zrupdate's run from its command line to its exit value: options, one updater per
// product, the update description (from the server, or the local test file when
// test.ini says so), the decision, and then the update window or the silent road.
#pragma once

#include <string>

#include "UpInfo.h"

// The address of a product's update description on the [update] url server.
std::string BuildUpdateInfoUrl(const std::string& productKey);

// Reads programFolder + productKey + "_up.json" when test.ini in programFolder has
// on=1 in [test]; sets usedTestFile accordingly. Logs as the start-up does.
UpInfoMap ReadTestEntries(const std::wstring& programFolder, const std::wstring& productKey, bool& usedTestFile);

// The whole run. commandLine holds the options only (no program name). Exit values:
// 1 without -o and after either road, 0 for every early stop.
int RunUpdater(const std::wstring& commandLine);
