// Writes 8-bit pixels as a PNG built for speed: the rendered pages are temporary files,
// read once, so the fastest compression beats the smallest file.
#pragma once

#include <cstddef>
#include <string>

// components: 1 grey, 3 RGB, 4 RGBA; rows are stride bytes apart.
// False when the file could not be written in full.
bool WriteFastPng(const std::string& path, const unsigned char* samples, int width, int height, std::ptrdiff_t stride,
                  int components);

