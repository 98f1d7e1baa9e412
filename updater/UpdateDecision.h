// Which update entry applies to the installed version, and where its file goes.
#pragma once

#include <string>

#include "UpInfo.h"

// 1 when first is newer than second, -1 when older, 0 when equal; "%d.%d.%d.%d" with
// missing parts read as 0.
int CompareVersion(const std::string& first, const std::string& second);

struct UpdateDecision {
  std::string downloadUrl;  // ANSI
  std::string expectedSha256;
  bool showWindow = false;
  bool manualOnly = false;
  std::map<int, std::string> notes;
  std::string newVersion;
};

// An entry newer than the installed version overwrites the decision with its own.
void ApplyUpdateEntry(const UpInfo& entry, const std::string& currentVersion, UpdateDecision& decision);

// Applies every entry in index order; the last passing entry decides the flags, notes
// and version, the last passing entry of type 1 or 2 the address and its digest.
UpdateDecision DecideUpdate(const UpInfoMap& entries, const std::string& currentVersion);

// Which road an update takes: the window when the entry asks for it, unless it is for
// checks the user asked for and this one was automatic; silently otherwise.
enum class UpdateRoad { kSilent, kWindow, kManualOnlyStop };
UpdateRoad ChooseRoad(const UpdateDecision& decision, bool userAsked);
