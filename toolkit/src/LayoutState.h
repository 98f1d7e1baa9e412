// Marks the stretch of code in which containers place their children, so a
// float control can tell a move by the layout from a move by the program.
#pragma once

namespace DuiLib::LayoutState {

bool InLayout();

class Scope {
 public:
  Scope();
  ~Scope();

 private:
  bool m_previous;
};

}  // namespace DuiLib::LayoutState
