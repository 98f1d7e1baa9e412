/*
 * Keeps a per-thread flag; each scope puts back the value it found, so the end of an inner scope
 * leaves an outer one in force.
 */
#include "LayoutState.h"

namespace DuiLib::LayoutState {
namespace {
thread_local bool t_inLayout = false;
}

bool InLayout() { return t_inLayout; }
Scope::Scope() : m_previous(t_inLayout) { t_inLayout = true; }
Scope::~Scope() { t_inLayout = m_previous; }

}  // namespace DuiLib::LayoutState
