/*
 * Collects reported attribute problems in the calling thread's innermost live scope, and converts
 * attribute text to booleans, integers and cursor ids.
 */
#include "AttributeSink.h"

#include <cwchar>

namespace DuiLib {
namespace {
thread_local std::vector<std::wstring>* t_problems = nullptr;
}

AttributeProblemScope::AttributeProblemScope() : m_previous(t_problems) { t_problems = &m_problems; }
// Scopes must end in reverse order on the thread that made them, or t_problems could point at a
// dead list.
AttributeProblemScope::~AttributeProblemScope() { t_problems = m_previous; }

void ReportAttributeProblem(const std::wstring& problem) {
  if (t_problems) t_problems->push_back(problem);
}

bool IsTrue(const wchar_t* value) { return value && wcscasecmp(value, L"true") == 0; }

// Parsing stops at the first non-digit, so "12px" gives 12 and "px" gives 0.
int ToInt(const wchar_t* value) { return value ? static_cast<int>(wcstol(value, nullptr, 10)) : 0; }

int CursorFromName(const wchar_t* name) {
  struct Entry {
    const wchar_t* name;
    int id;
  };
  // IDC_ values of the Windows cursors.
  static const Entry kCursors[] = {
      {L"arrow", 32512}, {L"ibeam", 32513}, {L"wait", 32514},     {L"cross", 32515},
      {L"sizenwse", 32642}, {L"sizenesw", 32643}, {L"sizewe", 32644}, {L"sizens", 32645},
      {L"sizeall", 32646}, {L"no", 32648},   {L"hand", 32649},
  };
  // The name must not be null; case is ignored, so "Hand" gives 32649.
  for (const auto& entry : kCursors)
    if (wcscasecmp(name, entry.name) == 0) return entry.id;
  return -1;
}

}  // namespace DuiLib
