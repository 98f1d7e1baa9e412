// What a list row's progress shows besides a percentage.
#pragma once

// The row shows "失败" with the failure bar.
inline constexpr int kRowFailed = -1;
