/*
 * Runs the command through popen, drains its output, then turns the wait status into one number.
 */
#include "support/run.h"

#include <cstdio>
#include <cstdlib>

tcommandresult run(const std::string& command) {
  tcommandresult r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  if (status == -1) return r;
  // A command ended by SIGKILL (9) gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}
