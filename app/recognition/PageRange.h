// The page range a PDF row holds ("全部" or start-end, 1-based, as typed) and
// the renderer's bounds made from it.
#pragma once

#include <string>

inline constexpr wchar_t kAllPages[] = L"全部";

// first is 0-based, last one past the end, -1 for all pages. False for a
// range without "-" or one that is refused (start after end, end 0 or below).
// A range whose start equals its end ("3-3"), and one whose start is one past
// its end ("3-2"), draw the single page of the start.
bool ParsePageRange(const std::wstring& range, int& first, int& last);

// The whole-document result's suffix in the cache: "_3.txt" for text,
// "_1.docx" keeping the layout, "_2.docx" editable (doc included).
std::wstring WholeDocumentSuffix(int outputType, bool keepLayout);

