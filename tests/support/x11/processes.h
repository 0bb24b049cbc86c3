// Programs the display tests start beside themselves (servers, window
// managers, trays), looked up on PATH, with their output thrown away.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The new process's id; -1 when it could not be started.
pid_t startquiet(std::vector<std::string> args);
// Asks it to end (SIGTERM), forces it after two seconds, collects it; pid becomes 0.
void stopquiet(pid_t& pid);
// True once it has ended (and is collected), or when there was none.
bool hasended(pid_t pid);
