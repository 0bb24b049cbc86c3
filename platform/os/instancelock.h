// Named locks that keep a second copy of a program out. A lock is a lock file
// in the user's lock folder held with flock, so the kernel releases it when
// the holder ends, however it ends. The holder writes its process id into the
// file, so that others can say who holds it.
#pragma once
#include <string>

using tlockhandle = int;  // 0 = none
constexpr tlockhandle nolock = 0;

// True when some process holds the lock of that name.
bool namedlockheld(const std::string& name);
// Takes the lock; nolock when it is held elsewhere or cannot be made.
tlockhandle createnamedlock(const std::string& name);
void releasenamedlock(tlockhandle h);
// The process id written by the holder of the lock of that name; 0 when the
// lock is not held or its file names no process.
long namedlockholder(const std::string& name);
// Asks the holder of the lock of that name to show itself (SIGUSR1, which the program's loop
// takes as such a request); only a holder of this user that catches the signal is asked, so an
// older copy that would die of it is left alone. True when the request was sent.
bool asklockholdertoshow(const std::string& name);
// The lock file of a name (in lockfolder()).
std::string namedlockpath(const std::string& name);

// The folder the lock files live in: /tmp/quellix-<uid>, whatever the
// environment, so that every copy of one user meets the same locks. Empty
// when it cannot be had safely.
std::string lockfolder();
// Makes path a folder of this user closed to others (mode 0700), or checks
// that it is one: it must not be a symlink and must belong to the user.
// False when it is not and cannot be made so.
bool privatefolder(const std::string& path);
