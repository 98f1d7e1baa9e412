// The GET with a bounded wait that the update check uses, its diagnostics file,
// and the reading of the update check's reply.
#pragma once

#include <chrono>
#include <string>

#include <json/value.h>

#include "serviceclient/CheckUpdateInfo.h"

namespace Talk2Svr {

constexpr std::chrono::milliseconds kReplyWait{3000};

// One GET through webreq, one at a time for the whole library. Returns the reply
// text, or "" when none came within the wait (then a diagnostics record names the
// tag). Each request has its own reply slot, so a reply that comes after its
// request gave up is dropped, never taken by a later request.
std::string GetWithBoundedWait(const std::string& url, const std::string& tag,
                               std::chrono::milliseconds wait = kReplyWait);

// How many requests' reply slots exist: those of requests still waiting (for tests).
int LiveReplySlots();

// The diagnostics file "log.ini" beside the library; deleted when it has grown to
// 2 MiB or more, so that the records start a new file.
void PrepareDiagnosticsFile(const std::string& path);
std::string DiagnosticsFilePath();
void WriteDiagnosticsRecord(const std::string& tag);

std::string BuildUpdateCheckUrl(const std::string& baseAddress, const std::string& productCode,
                                const std::string& encodedChannel, const std::string& version);

// The contact address from the reply's settings, by the caller's preference.
std::string ChooseContactAddress(const Json::Value& settings, bool preferAfterSales);

// Fills info (cleared first) from the reply; false when the reply is not a JSON
// object. Members of another type than expected are taken as missing.
bool ParseUpdateReply(const std::string& reply, bool preferAfterSales, tag_Check_Update_Info& info);

}  // namespace Talk2Svr
