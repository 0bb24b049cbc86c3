/*
 * Starts Xvfb with a pipe's write end as its -displayfd and reads the display number from the
 * other end; "42\n" becomes ":42".
 */
#include "support/x11/xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/x11/processes.h"

txvfb::txvfb(const std::string& screen, const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = startquiet(args);
  // With this copy left open, the read below would not see end of file if the server died before
  // reporting.
  close(fds[1]);
  std::string number;
  char c;
  while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (pid_ > 0 && !number.empty()) {
    display_ = ":" + number;
  } else {
    stopquiet(pid_);
  }
}

void txvfb::stop() { stopquiet(pid_); }

void txvfb::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}
