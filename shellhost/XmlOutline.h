// Where the elements of an XML file lie in its text, so that an element can be added
// or taken out as text and every other byte of the file stays as it was. Enough of
// XML to find them: declarations, comments, CDATA sections and a document type with
// an internal subset are stepped over; entities are not expanded.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A child of the root element: its bytes [begin, end) and the raw text of each of its
// own children that holds text only (the first of each name).
struct XmlChild {
  std::string name;
  size_t begin = 0;
  size_t end = 0;
  std::map<std::string, std::string> texts;
};

struct XmlOutline {
  std::string rootName;
  size_t rootBegin = 0;   // the root's start tag
  size_t rootTagEnd = 0;  // just past that tag
  bool rootEmpty = false;  // written as one tag, <name/>
  size_t rootClose = 0;    // its end tag, when it has one
  std::vector<XmlChild> children;
};

// Nothing when the text is not one well-nested XML document.
std::optional<XmlOutline> OutlineXml(const std::string& text);
