# Writes the icon file's bytes as the C++ array the menu icon code reads.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
  "#include <cstddef>\n"
  "extern const unsigned char kBuiltInIconBytes[] = {${bytes}};\n"
  "extern const std::size_t kBuiltInIconSize = ${size};\n")
