// Runs a shell command line for a test and collects what it printed.
#pragma once
#include <string>

struct tcommandresult {
  int status = -1;     // exit code; 128 + signal when a signal ended it; -1 when it did not start
  std::string output;  // standard output (add "2>&1" to the command for errors too)
};

tcommandresult run(const std::string& command);
