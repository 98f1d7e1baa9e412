// The output types of the type options and the output places of the place
// options, as the main window, the workers and the Word writer all read them.
#pragma once

inline constexpr int OUT_TXT = 1001;
inline constexpr int OUT_DOC = 1002;
inline constexpr int OUT_DOCX = 1003;

inline constexpr int SAVE_TO_SOURCE_DIR = 1005;
inline constexpr int SAVE_TO_CUSTOM_DIR = 1006;
