// Messages the updater's download worker and unpacking send to the updater's windows.
#pragma once

#include "platform/message.h"

constexpr UINT WM_UPDATE_PROGRESS = WM_USER + 200;  // wParam: percent done, 0..100
constexpr UINT WM_UPDATE_DONE = WM_USER + 201;      // wParam: one of the kUpdate... results below

// What WM_UPDATE_DONE reports. Every value but kUpdateInstalled leaves the program as it was.
constexpr WPARAM kUpdateFailed = 0;          // the download failed
constexpr WPARAM kUpdateInstalled = 1;
constexpr WPARAM kUpdateNotInstalled = 2;    // the package came whole and could not be put in place
constexpr WPARAM kUpdateCheckFailed = 3;     // the package is not the published one (its digest differs)
constexpr WPARAM kUpdateUnsafeItem = 4;      // an item would land outside the program folder
constexpr WPARAM kUpdateTooLarge = 5;        // announced or unpacked, the update is past the size limits
constexpr WPARAM kUpdateDamaged = 6;         // the archive is damaged or cut short
