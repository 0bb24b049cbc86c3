/*
 * Asks isatty about standard output or standard error by descriptor.
 */
#include "platform/os/terminal.h"

#include <unistd.h>

bool isterminal(tstandardstream stream) {
  return isatty(stream == tstandardstream::output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}
