// Starting other programs: the named file itself as a new process, never
// through a shell, not waited for.
#pragma once
#include "platform/exceptions.h"
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Starts file with the arguments (argv[0] is file); the new process inherits
// the current folder and environment but none of our open files. True when it
// started. Its end is collected by reapchildren, which the event loop runs when
// a child ends, so it leaves no zombie.
bool startprocess(const std::string& file, const std::vector<std::string>& args = {});
// Starts file as startprocess does, but leaves its end to watchedprocessended, so that the caller
// learns how it ended. The process id; -1 when it did not start.
int startwatchedprocess(const std::string& file, const std::vector<std::string>& args = {});
// How a process of startwatchedprocess ended, once it has: its exit code (128 + the signal
// when one ended it); nullopt while it runs. Never waits.
std::optional<int> watchedprocessended(int pid);
// Collects the ends of the children startprocess started that have finished,
// without waiting; other children of the program are left to whoever started them.
void reapchildren();
// Children startprocess started that have not been collected yet.
int unreapedchildren();

// Changes the process's current folder; EInOutError when that fails.
void changecurrentfolder(const std::string& folder);

// This process's id and its user's id, as the system numbers them.
int currentprocessid();
unsigned currentuserid();
// Sets (replaces) a variable of this process's environment, which programs it
// starts inherit.
void setenvironmentvariable(const std::string& name, const std::string& value);
void unsetenvironmentvariable(const std::string& name);

// The program of that name in the folders of PATH (a name with a "/" is taken as it is);
// empty when there is none that can be run.
std::string findprogram(const std::string& name);

// Gives the memory the allocator holds free back to the system: after the
// start-up's passing pictures, a program that runs all day need not keep them.
void releasefreememory();
