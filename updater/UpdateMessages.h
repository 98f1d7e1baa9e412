// Messages the updater's download worker and unpacking send to the updater's windows.
#pragma once

#include "platform/message.h"

constexpr UINT WM_UPDATE_PROGRESS = WM_USER + 200;  // wParam: percent done, 0..100
constexpr UINT WM_UPDATE_DONE = WM_USER + 201;      // wParam: one of the kUpdate... results below

// What WM_UPDATE_DONE reports.
constexpr WPARAM kUpdateFailed = 0;          // the download failed
constexpr WPARAM kUpdateInstalled = 1;
constexpr WPARAM kUpdateNotInstalled = 2;    // the package came whole and could not be installed
constexpr WPARAM kUpdateCheckFailed = 3;     // the package is not the published one (its digest differs)
