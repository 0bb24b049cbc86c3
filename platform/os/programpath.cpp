/*
 * Finds the running binary through /proc and serves the saved arguments, which read as none until
 * setcommandline has run.
 */
#include "platform/os/programpath.h"

#include <unistd.h>

#include <climits>

std::string executablepath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, std::size_t(n));
}

namespace {
std::vector<std::string>& arguments() {
  static std::vector<std::string> a;
  return a;
}
}  // namespace

void setcommandline(int argc, char** argv) {
  arguments().clear();
  for (int i = 1; i < argc; ++i) arguments().emplace_back(argv[i]);
}

int paramcount() { return int(arguments().size()); }

std::string paramstr(int i) {
  if (i < 1 || i > paramcount()) return {};
  return arguments()[std::size_t(i - 1)];
}
