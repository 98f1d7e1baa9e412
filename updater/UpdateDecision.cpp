/*
 * Picks the update for the installed version by letting each entry that passes the filters
 * overwrite one decision, then chooses how it is carried out.
 */
#include "UpdateDecision.h"

#include <array>
#include <cstdio>

#include "LogHelper.h"

int CompareVersion(const std::string& first, const std::string& second) {
  std::array<int, 4> a{}, b{};
  std::sscanf(first.c_str(), "%d.%d.%d.%d", &a[0], &a[1], &a[2], &a[3]);
  std::sscanf(second.c_str(), "%d.%d.%d.%d", &b[0], &b[1], &b[2], &b[3]);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

void ApplyUpdateEntry(const UpInfo& entry, const std::string& currentVersion, UpdateDecision& decision) {
  if (CompareVersion(entry.upver, currentVersion) != 1) return;
  if (entry.type == 1) {
    decision.downloadUrl = entry.exeurl;
    decision.expectedSha256 = entry.exesha256;
  } else if (entry.type == 2) {
    decision.downloadUrl = entry.zipurl;
    decision.expectedSha256 = entry.zipsha256;
  }
  decision.showWindow = entry.notify == 1;
  decision.manualOnly = entry.manual == 1;
  decision.notes = entry.msg;
  decision.newVersion = entry.upver;
}

UpdateDecision DecideUpdate(const UpInfoMap& entries, const std::string& currentVersion) {
  UpdateDecision decision;
  for (const auto& [index, entry] : entries) {
    if (entry.on != 1) {
      UPDATER_LOG("zrupdate", INFO) << "up on is 0";
      continue;
    }
    // An empty srcver admits every installed version.
    if (!entry.srcver.empty() && !entry.srcver.count(currentVersion)) continue;
    // Entries are compared with the installed version, not with each other: for 2.0 installed,
    // entry 0 with 3.0 and entry 1 with 2.5 yield 2.5.
    ApplyUpdateEntry(entry, currentVersion, decision);
  }
  return decision;
}

UpdateRoad ChooseRoad(const UpdateDecision& decision, bool userAsked) {
  // Tested first, so manualOnly has no effect on an entry without a window.
  if (!decision.showWindow) return UpdateRoad::kSilent;
  if (decision.manualOnly && !userAsked) return UpdateRoad::kManualOnlyStop;
  return UpdateRoad::kWindow;
}
