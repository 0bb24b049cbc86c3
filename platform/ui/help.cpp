// The help page opens in the desktop's opener (xdg-open), started as a
// program of its own and never through a shell, so no file name can become a command.
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/ui/application.h"

bool tapplication::HelpCommand(int command, std::intptr_t) {
  if (command != HELP_FINDER && command != HELP_CONTEXT) return command == HELP_QUIT;
  if (HelpFile.empty() || !fileexists(HelpFile)) {
    MessageBox("ヘルプ ファイル \"" + HelpFile + "\" が見つかりません。", title_, MB_OK | MB_ICONWARNING);
    return false;
  }
  std::vector<std::string> args{HelpFile};
  if (helpopener) return helpopener("xdg-open", args);
  std::string opener = findprogram("xdg-open");
  if (opener.empty() || !startprocess(opener, args)) {
    MessageBox("ヘルプ ファイル \"" + HelpFile + "\" を開けません (xdg-open)。", title_, MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}
