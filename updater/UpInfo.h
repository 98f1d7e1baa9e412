// One entry of a product's update description, as parsed. Texts are in the ANSI
// code page; a key missing from the document reads as the empty text, 0 or an empty list.
#pragma once

#include <map>
#include <string>

struct UpInfo {
  std::string upver;
  std::string exeurl;
  std::string zipurl;
  // The SHA-256 of the file behind exeurl and zipurl, in hexadecimal. A file whose
  // digest is not published is never installed or run.
  std::string exesha256;
  std::string zipsha256;
  int on = 0;
  int type = 0;
  int notify = 0;
  int manual = 0;
  std::map<std::string, int> srcver;  // a set: every value is 1
  std::map<int, std::string> msg;     // release-note lines by index from 0
};

using UpInfoMap = std::map<int, UpInfo>;
