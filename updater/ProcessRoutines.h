// Ending the running processes of a program, found by its executable's file name.
#pragma once

#include <string>

// Ends, with exit code 0, every process whose executable file name equals name without
// regard to case; one that cannot be opened for ending is left running. True when at
// least one process matched.
bool KillProcessByName(const std::wstring& name);
