/*
 * Resolves the kernel's link to the running program; failure gives an empty string.
 */
#include "platform/programpath.h"

#include <unistd.h>

#include <climits>

std::string executablepath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, std::size_t(n));
}
