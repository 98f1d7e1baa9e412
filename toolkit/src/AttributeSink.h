// While a layout is being built, attribute problems are collected here, so the
// builder can fail with a clear message instead of silently dropping them.
#pragma once

#include <string>
#include <vector>

namespace DuiLib {

class AttributeProblemScope {
 public:
  AttributeProblemScope();
  ~AttributeProblemScope();
  const std::vector<std::wstring>& Problems() const { return m_problems; }

 private:
  std::vector<std::wstring> m_problems;
  std::vector<std::wstring>* m_previous;
};

// Records a problem when a scope is active; does nothing otherwise.
void ReportAttributeProblem(const std::wstring& problem);

// Helpers shared by the attribute parsers of all controls.
bool IsTrue(const wchar_t* value);
int ToInt(const wchar_t* value);
int CursorFromName(const wchar_t* name);

}  // namespace DuiLib
