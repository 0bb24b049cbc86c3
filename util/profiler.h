// The per-owner settings store: an ordered list of "key,value" lines kept in
// memory and written to one plain-text file of its own.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "platform/ui/component.h"

// A settings file that is there but cannot be read (a folder, a FIFO, a
// symlink loop, no permission). The message is the line the program ends
// with: "cannot read the settings file <file>: <reason>".
class EProfileUnreadable : public EFOpenError {
 public:
  EProfileUnreadable(const std::string& filename, const std::string& reason);
};

class tprofiler : public tobject {
 public:
  // Computes the file name, creates its folder and loads the file when it exists.
  // A file that exists but cannot be read raises EProfileUnreadable; the
  // stores destroyed while that error unwinds do not write their files.
  explicit tprofiler(const std::string& profilename);
  // Saves; a failure here is reported on standard error and never ends the program.
  ~tprofiler() override;

  std::string readstring(const std::string& key, const std::string& def) const;
  std::int32_t readinteger(const std::string& key, std::int32_t def) const;
  bool readbool(const std::string& key, bool def) const;
  void writestring(const std::string& key, const std::string& value);
  void writeinteger(const std::string& key, std::int32_t value);
  void writebool(const std::string& key, bool value);
  // Replaces the file atomically; EFCreateError / EWriteError on failure, lines kept.
  // Does nothing while an unreadable settings file's error unwinds.
  void save();

  const std::string& filename() const { return filename_; }
  const std::vector<std::string>& lines() const { return lines_; }

  // Where a profile name leads: itself when it begins with "/", else the
  // settings folder (profile/ beside a portable copy, ~/.config/quellix/profile/
  // for an installed one).
  static std::string profilepath(const std::string& profilename);
  // The settings folder, ending in "/" (with the source's folder inside it
  // when one is set).
  static std::string profilefolder();
  // A read-only profile/ beside a portable copy whose settings are saved to
  // profilefolder() instead (empty when there is none): a settings file the
  // settings folder does not hold yet is read there.
  static std::string readonlyfolder();
  // Reads the settings file of that name: from the settings folder, else from
  // the read-only folder. False when neither holds one; EFileUnreadable (naming
  // the file) when one is there but cannot be read.
  static bool readsettingsfile(const std::string& profilename, std::string& content);
  // The line said on standard error when settings were first read from the
  // read-only folder; empty while none were.
  static const std::string& readonlynotice();
  // Removes the temporary files that saves into the settings folder left when
  // their process was killed; a save still being written (by any process) is
  // kept. Returns how many went.
  static int removeabandonedsaves();
  // A strip of another machine keeps its settings in a folder of its own
  // inside the settings folder ("sources/web1_9100/"); empty for this machine.
  static void setsourcefolder(const std::string& folder);
  // Integer syntax of the profile files: blanks, then [+-]digits or $hex.
  static bool parseinteger(const std::string& text, std::int32_t& out);
  // An integer of a profile's file as it is now, read without creating a folder or
  // writing anything back; def when the file, the key or a number is missing or unreadable.
  static std::int32_t peekinteger(const std::string& profilename, const std::string& key, std::int32_t def);
  // Splits file content into lines at CR, LF or CR LF; NUL bytes are left out.
  static std::vector<std::string> splitlines(const std::string& content);

 private:
  // Lines only, never saved: what peekinteger reads through.
  explicit tprofiler(std::vector<std::string> lines) : lines_(std::move(lines)), peek_(true) {}
  int find(const std::string& key) const;

  std::vector<std::string> lines_;
  std::string filename_;
  bool peek_ = false;
};
