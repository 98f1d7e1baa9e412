// What a program does when its skin archive cannot be read: it cannot show a single
// window of its own, so it says so where a person can see it.
#pragma once

#include <functional>
#include <string>

namespace DuiLib {

// Whether the archive handed to the toolkit holds a readable main layout and every other
// item reads: an archive whose directory reads but one of whose items is damaged (a
// dialog's layout, a list row's) fails here, not later as a window drawn blank.
bool SkinLayoutReadable(const wchar_t* mainLayout);

// Writes one line to standard error naming the program and the damaged skin archive,
// hands the same line (without its end) to `log` for the program's own log, and then,
// where a display is there, shows a message box (a system one: the skin cannot draw
// it), so that the log holds the line even while the box waits for a person.
void ReportUnreadableSkin(const char* program, const std::function<void(const std::string&)>& log);

}  // namespace DuiLib
