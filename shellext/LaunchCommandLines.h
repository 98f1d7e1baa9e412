// The command lines that start the program with the selected items: a prefix (the
// quoted program and the extra arguments of the settings) and the items, each
// quoted, in batches.
#pragma once

#include <string>
#include <vector>

// One argument in double quotes, escaped so that the Windows command-line rules
// give back exactly the text, whatever quotes or backslashes it holds.
std::wstring QuoteArgument(const std::wstring& argument);

// The item part of each command line: items in selection order, at most
// batchSize per line, each as a space and the quoted item.
std::vector<std::wstring> BatchItemArguments(const std::vector<std::wstring>& items, size_t batchSize);
