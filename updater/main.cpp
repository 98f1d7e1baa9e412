// zrupdate: keeps one installed product up to date.
//   zrupdate -o=<product key> -e=<product program> [-c=<class>] [-m=1]
// Settings ([update] in settings.ini beside the program): url (the update-description
// server), ca_file (certificate authorities to trust), stall_seconds (a download that
// moves nothing for that long is given up).
#include <string>
#include <vector>

#include "UpdaterApp.h"
#include "common/TextConversion.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(UTF82Unicode(argv[i]));
  return RunUpdater(QuoteCommandLine(arguments));
}
