// File services the profile store and friends need: whole-file reads, atomic
// replacement and folder creation.
#pragma once
#include "platform/exceptions.h"
#include <stdexcept>
#include <string>
#include <vector>

// A file that is there but cannot be read: a folder, a FIFO or device, a
// symlink loop, no permission. reason is the system's word for it ("Is a
// directory").
class EFileUnreadable : public EFOpenError {
 public:
  EFileUnreadable(const std::string& path, const std::string& reason);
  std::string path, reason;
};

bool fileexists(const std::string& path);
bool directoryexists(const std::string& path);
// Reads the whole file; false when it does not exist; EFileUnreadable when it
// exists but cannot be read. Only a regular file is ever opened for reading.
bool readwholefile(const std::string& path, std::string& content);
// Replaces path with content so that readers see either the old or the new file, never a part:
// a temporary file in the same folder, flushed to disk, then renamed over the old one.
// A symlink is followed: the file it points to is replaced and the link stays.
// EFCreateError when the file is read-only or the temporary file cannot be made,
// EWriteError when writing or renaming fails.
void replacefile(const std::string& path, const std::string& content);
// Removes from folder the temporary files replacefile leaves when its process is killed mid-write
// (a name from prefixes, then "." and six letters or digits), only those no replacefile
// of any process is writing. Returns how many were removed.
int removeabandonedtemporaries(const std::string& folder, const std::vector<std::string>& prefixes);
// Creates the folder and its missing parents; false when that fails.
bool forcedirectories(const std::string& dir);
// Removes the file; true when it is gone afterwards (also when it was never there).
bool deletefile(const std::string& path);
