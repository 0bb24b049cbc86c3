// Named locks that keep a second copy of a program out. A lock is a lock file
// in the user's runtime folder held with flock, so the kernel releases it when
// the holder ends, however it ends.
#pragma once
#include <string>

using tlockhandle = int;  // 0 = none
constexpr tlockhandle nolock = 0;

// True when some process holds the lock of that name.
bool namedlockheld(const std::string& name);
// Takes the lock; nolock when it is held elsewhere or cannot be made.
tlockhandle createnamedlock(const std::string& name);
void releasenamedlock(tlockhandle h);
// The folder the lock files live in ($XDG_RUNTIME_DIR, else a private folder under /tmp).
std::string lockfolder();
