/*
 * Walks an XML text from one '<' to the next, measures each piece of markup with Past, PastTag or
 * PastDoctype, and goes on just behind it. A stack of open elements gives the depth, which decides
 * what is recorded: the root's offsets, a child's byte range, a text-only grandchild's raw text.
 * Markup without an end, or an end tag that does not match the innermost open element, gives
 * nothing rather than a partial outline.
 */
#include "XmlOutline.h"

#include <cstring>

namespace {

constexpr size_t kNone = std::string::npos;

// Needs at <= text.size(), since compare throws std::out_of_range beyond that; a text too short
// for the prefix just compares unequal.
bool StartsAt(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

size_t Past(const std::string& text, size_t from, const char* end) {
  const size_t at = text.find(end, from);
  return at == kNone ? kNone : at + std::strlen(end);
}

// Past a tag's '>', which may stand inside a quoted attribute value.
size_t PastTag(const std::string& text, size_t from) {
  char quote = 0;
  for (size_t at = from; at < text.size(); ++at) {
    const char character = text[at];
    if (quote) {
      if (character == quote) quote = 0;
    } else if (character == '"' || character == '\'') {
      quote = character;
    } else if (character == '>') {
      return at + 1;
    }
  }
  return kNone;
}

// Past a document type, whose internal subset holds declarations of its own, each
// ended by a '>', and may hold '>' or ']' in comments and quoted text.
size_t PastDoctype(const std::string& text, size_t from) {
  char quote = 0;
  int depth = 0;
  for (size_t at = from; at < text.size(); ++at) {
    const char character = text[at];
    if (quote) {
      if (character == quote) quote = 0;
    } else if (StartsAt(text, at, "<!--")) {
      // Comments are skipped before quotes are looked at, as an apostrophe in one would otherwise
      // open a quote. The --at makes up for the loop's ++at.
      at = Past(text, at + 4, "-->");
      if (at == kNone) return kNone;
      --at;
    } else if (character == '"' || character == '\'') {
      quote = character;
    } else if (character == '[') {
      ++depth;
    } else if (character == ']') {
      --depth;
    } else if (character == '>' && depth == 0) {
      return at + 1;
    }
  }
  return kNone;
}

std::string NameAt(const std::string& text, size_t from) {
  const size_t end = text.find_first_of(" \t\r\n/>", from);
  return text.substr(from, end == kNone ? kNone : end - from);
}

bool OnlySpace(const std::string& text, size_t begin, size_t end) {
  return text.find_first_not_of(" \t\r\n", begin) >= end;
}

struct Open {
  std::string name;
  size_t contentBegin;
};

}  // namespace

// For <a><b><c>x</c></b></a> the root tag is [0, 3), child b is [3, 18) with texts c = "x", and
// rootClose is 18.
std::optional<XmlOutline> OutlineXml(const std::string& text) {
  XmlOutline outline;
  bool rootSeen = false;
  std::vector<Open> open;
  size_t at = StartsAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;

  // An element ends: a child of the root takes its bytes, a grandchild its text.
  auto close = [&](const Open& element, size_t endTag, size_t next) {
    // The element is still on the stack here, so the size counts it too: 1 is the root, 2 a child,
    // 3 a grandchild.
    if (open.size() == 1) outline.rootClose = endTag;
    if (open.size() == 2) outline.children.back().end = next;
    // In text-only content the first '<' found is the end tag's own. A repeated name keeps its
    // first text, as emplace does not overwrite.
    if (open.size() == 3 && text.find('<', element.contentBegin) >= endTag)
      outline.children.back().texts.emplace(element.name,
                                            text.substr(element.contentBegin, endTag - element.contentBegin));
  };

  size_t previous = at;
  for (; (at = text.find('<', at)) != kNone; previous = at) {
    if (open.empty() && !OnlySpace(text, previous, at)) return std::nullopt;
    size_t next = kNone;
    if (StartsAt(text, at, "<?")) {
      next = Past(text, at + 2, "?>");
    } else if (StartsAt(text, at, "<!--")) {
      next = Past(text, at + 4, "-->");
    } else if (StartsAt(text, at, "<![CDATA[")) {
      if (open.empty()) return std::nullopt;
      next = Past(text, at + 9, "]]>");
    } else if (StartsAt(text, at, "<!DOCTYPE")) {
      if (rootSeen) return std::nullopt;
      next = PastDoctype(text, at + 9);
    } else if (StartsAt(text, at, "</")) {
      next = PastTag(text, at + 2);
      if (open.empty() || NameAt(text, at + 2) != open.back().name) return std::nullopt;
      close(open.back(), at, next);
      open.pop_back();
    } else {
      next = PastTag(text, at + 1);
      const std::string name = NameAt(text, at + 1);
      if (next == kNone || name.empty() || (open.empty() && rootSeen)) return std::nullopt;
      const bool empty = text[next - 2] == '/';
      if (open.empty()) {
        rootSeen = true;
        outline.rootName = name;
        outline.rootBegin = at;
        outline.rootTagEnd = next;
        outline.rootEmpty = empty;
      } else if (open.size() == 1) {
        // This end is final for an empty child; for others, close replaces it.
        outline.children.push_back({name, at, next, {}});
      }
      if (!empty) open.push_back({name, next});
      else if (open.size() == 2) outline.children.back().texts.emplace(name, "");
    }
    if (next == kNone) return std::nullopt;
    at = next;
  }
  if (!rootSeen || !open.empty() || !OnlySpace(text, previous, text.size())) return std::nullopt;
  return outline;
}
