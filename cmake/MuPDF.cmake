# MuPDF as Debian ships it: static archives only, and its pkg-config file misses
# harfbuzz, so the link line is spelled out once here for every target that draws
# or re-saves PDFs.
include_guard(GLOBAL)

add_library(zrocr_mupdf INTERFACE)
target_link_libraries(zrocr_mupdf INTERFACE
  mupdf mupdf-third mujs gumbo openjp2 jbig2dec jpeg harfbuzz freetype z m)
