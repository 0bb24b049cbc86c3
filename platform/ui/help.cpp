// The help page opens in the desktop's opener (xdg-open), started as a
// program of its own and never through a shell, so no file name can become a command.
#include <memory>

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/ui/application.h"
#include "platform/ui/eventloop.h"

namespace {
// How often the loop asks whether the opener has ended: it may run for a while (it starts the
// browser), and its answer matters only when it is a failure.
constexpr int openerpollms = 250;
}  // namespace

bool tapplication::HelpCommand(int command, std::intptr_t) {
  if (command != HELP_FINDER && command != HELP_CONTEXT) return command == HELP_QUIT;
  if (HelpFile.empty() || !fileexists(HelpFile)) {
    MessageBox("ヘルプ ファイル \"" + HelpFile + "\" が見つかりません。", title_, MB_OK | MB_ICONWARNING);
    return false;
  }
  std::vector<std::string> args{HelpFile};
  if (helpopener) return helpopener("xdg-open", args);
  const std::string cannotopen = "ヘルプ ファイル \"" + HelpFile + "\" を開けません (xdg-open)。";
  std::string opener = findprogram("xdg-open");
  const int pid = opener.empty() ? -1 : startwatchedprocess(opener, args);
  if (pid < 0) {
    MessageBox(cannotopen, title_, MB_OK | MB_ICONWARNING);
    return false;
  }
  // xdg-open's exit status says whether a program took the page (not so where no browser is
  // installed); the loop goes on meanwhile.
  auto timer = std::make_shared<int>(0);
  *timer = eventloop().settimer(openerpollms, [this, pid, timer, cannotopen] {
    const std::optional<int> code = watchedprocessended(pid);
    if (!code) return;
    eventloop().killtimer(*timer);
    if (*code != 0) MessageBox(cannotopen, title_, MB_OK | MB_ICONWARNING);
  });
  return true;
}
