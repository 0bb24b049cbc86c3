/*
 * Keeps settings as lines in memory: a store reads its whole file when built, lookups and writes
 * work on the lines through find, and save writes them all back, normally from the destructor. A
 * file is looked for in the save folder first and then in a read-only one, but saved only to the
 * path fixed at construction. The chosen folders, the source folder and the unreadable flag are
 * shared by the whole process, so setsourcefolder has to come before the stores it is meant for.
 */
#include "util/profiler.h"

#include "platform/os/settingsfolder.h"

#include <cstdio>
#include <exception>

#include "platform/os/files.h"
#include "util/texthelpers.h"

namespace {
// Set when a settings file proved unreadable. While that error unwinds, the
// program is ending: the stores that go with it must not write settings read
// only in part over the user's. Once it has been caught (a handler that goes
// on), saving is as before.
bool unreadableunwinding = false;

// The key is the text before the first comma (the whole line when there is none).
std::string_view keyof(const std::string& line) {
  std::size_t comma = line.find(',');
  return std::string_view(line).substr(0, comma);
}
}  // namespace

namespace {
// Decided once per program folder: a save must go where the load came from.
struct tfolders {
  std::string decidedfor, save, readonly;
};

const tfolders& folders() {
  static tfolders f;
  const std::string programfolder = getprogramfolder();
  // Asked again when setprogrampath has changed the program folder, or while no save folder is
  // known; otherwise the first answer stands.
  if (f.save.empty() || f.decidedfor != programfolder) {
    f.save = settingsfolder(programfolder);
    f.readonly = readonlysettingsfolder(programfolder);
    f.decidedfor = programfolder;
  }
  return f;
}

std::string readonlynoticeline;
std::string sourcefolder;  // another machine's strip: its folder inside the settings folder
}  // namespace

void tprofiler::setsourcefolder(const std::string& folder) { sourcefolder = folder; }

std::string tprofiler::profilefolder() { return folders().save + sourcefolder; }

std::string tprofiler::readonlyfolder() {
  const std::string& readonly = folders().readonly;
  // An empty folder stays empty: with sourcefolder appended it would turn into a relative path
  // such as "sources/web1_9100/" and no longer read as none.
  return readonly.empty() ? readonly : readonly + sourcefolder;
}

std::string tprofiler::profilepath(const std::string& profilename) {
  if (!profilename.empty() && profilename[0] == '/') return profilename;
  return profilefolder() + profilename;
}

bool tprofiler::readsettingsfile(const std::string& profilename, std::string& content) {
  if (readwholefile(profilepath(profilename), content)) return true;
  // An absolute name has no second place to look. For other names the read-only copy counts only
  // until a save puts a file in the save folder.
  if (profilename.empty() || profilename[0] == '/') return false;
  const std::string readonly = readonlyfolder();
  if (readonly.empty() || !readwholefile(readonly + profilename, content)) return false;
  if (readonlynoticeline.empty()) {
    readonlynoticeline = "the settings folder " + readonly + " is read-only: the settings are read there and saved to " +
                         profilefolder() + " from now on";
    std::fprintf(stderr, "quellix: %s\n", readonlynoticeline.c_str());
  }
  return true;
}

const std::string& tprofiler::readonlynotice() { return readonlynoticeline; }

int tprofiler::removeabandonedsaves() {
  return removeabandonedtemporaries(profilefolder(), {"profile_", "customcolors_"});
}

EProfileUnreadable::EProfileUnreadable(const std::string& filename, const std::string& reason)
    : EFOpenError("cannot read the settings file " + filename + ": " + reason) {}

tprofiler::tprofiler(const std::string& profilename) : filename_(profilepath(profilename)) {
  std::size_t sep = filename_.find_last_of('/');
  if (sep != std::string::npos) forcedirectories(filename_.substr(0, sep + 1));
  std::string content;
  try {
    if (readsettingsfile(profilename, content)) lines_ = splitlines(content);
  } catch (const EFileUnreadable& e) {
    // Set before the throw, because stores built earlier are destroyed while it unwinds and their
    // destructors call save. This store's own destructor does not run, as its construction never
    // finished.
    unreadableunwinding = true;
    throw EProfileUnreadable(e.path, e.reason);
  }
}

tprofiler::~tprofiler() {
  try {
    save();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quellix: settings not saved: %s\n", e.what());
  }
}

// "a,1\r\n\r\nb,2" gives "a,1", "" and "b,2". A line end at the very end adds no empty line, so
// loading and saving again does not lengthen the file.
std::vector<std::string> tprofiler::splitlines(const std::string& content) {
  std::vector<std::string> out;
  const std::size_t end = content.size();
  std::size_t i = 0;
  while (i < end) {
    std::size_t j = i;
    while (j < end && content[j] != '\r' && content[j] != '\n') ++j;
    out.emplace_back(content, i, j - i);
    // A stray NUL (a disk error, a careless editor) must not cost the lines after it at the next save.
    std::erase(out.back(), '\0');
    if (j < end && content[j] == '\r' && j + 1 < end && content[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return out;
}

bool tprofiler::parseinteger(const std::string& text, std::int32_t& out) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == n) return false;
  // Hex digits give the 32-bit pattern, so $FFFFFFFF is -1 and $80000000 the lowest integer.
  if (text[i] == '$') {
    ++i;
    if (i == n) return false;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
      char c = text[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      v = v * 16 + std::uint64_t(d);
      if (v > 0xFFFFFFFFull) return false;
    }
    out = std::int32_t(std::uint32_t(v));
    return true;
  }
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return false;
  std::int64_t v = 0;
  for (; i < n; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // 2147483648 passes here because it is the magnitude of the lowest integer; without a minus
    // sign the check after the loop turns it down.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = std::int32_t(v);
  return true;
}

std::int32_t tprofiler::peekinteger(const std::string& profilename, const std::string& key, std::int32_t def) {
  std::string content;
  try {
    if (!readsettingsfile(profilename, content)) return def;
  } catch (const std::exception&) {
    return def;
  }
  // The temporary store has peek_ set, so its destructor's save returns at once and the file is
  // left alone.
  return tprofiler(splitlines(content)).readinteger(key, def);
}

int tprofiler::find(const std::string& key) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (keyof(lines_[i]) == key) return int(i);
  return -1;
}

std::string tprofiler::readstring(const std::string& key, const std::string& def) const {
  int i = find(key);
  if (i < 0) return def;
  const std::string& line = lines_[std::size_t(i)];
  std::size_t first = line.find(',');
  // A key without a comma is present with an empty value, so def is not used. For "k,5,old" the
  // value is "5": it ends at the second comma.
  if (first == std::string::npos) return {};
  std::size_t second = line.find(',', first + 1);
  return line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::int32_t tprofiler::readinteger(const std::string& key, std::int32_t def) const {
  std::int32_t v;
  int i = find(key);
  if (i < 0 || !parseinteger(readstring(key, {}), v)) return def;
  return v;
}

bool tprofiler::readbool(const std::string& key, bool def) const {
  return readinteger(key, def ? 1 : 0) != 0;
}

// The line moves to the front, and since find takes the first match it wins over any later
// duplicate. Neither key nor value may hold a comma or a line end, which would split them when
// read back.
void tprofiler::writestring(const std::string& key, const std::string& value) {
  int i = find(key);
  if (i >= 0) lines_.erase(lines_.begin() + i);
  lines_.insert(lines_.begin(), key + "," + value);
}

void tprofiler::writeinteger(const std::string& key, std::int32_t value) {
  writestring(key, std::to_string(value));
}

void tprofiler::writebool(const std::string& key, bool value) { writestring(key, value ? "1" : "0"); }

void tprofiler::save() {
  if (peek_) return;
  if (unreadableunwinding) {
    // Any exception still in flight counts; the first save after it has been caught clears the
    // flag and writes.
    if (std::uncaught_exceptions() > 0) return;
    unreadableunwinding = false;
  }
  std::string content;
  for (const auto& l : lines_) {
    content += l;
    content += "\r\n";
  }
  replacefile(filename_, content);
}
