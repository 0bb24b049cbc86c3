#include "util/systemhelpers.h"

#include <cstring>

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/sharedmemory.h"
#include "platform/os/sysinfo.h"
#include "platform/ui/windowsystem.h"
#include "util/texthelpers.h"
#include "util/windowseeker.h"

namespace {

struct tmodule {
  tmodule() {
    seeker.unownedonly = true;
    seeker.visibleonly = true;
  }
  twindowseeker seeker;
  tlogconsolestate console;
};

std::unique_ptr<tmodule> module;

tmodule& state() {
  if (!module) module = std::make_unique<tmodule>();
  return *module;
}

tmemorystatus memorystatus() {
  tmemorystatus m;
  systeminfo().getmemorystatus(m);
  return m;
}

std::uint64_t difference(std::uint64_t total, std::uint64_t available) {
  return total > available ? total - available : 0;
}

// Decimal digits with an optional sign, nothing else, within 64 bits.
bool parsedecimal(const std::string& s, std::int64_t& v) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  std::uint64_t r = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const unsigned d = unsigned(s[i] - '0');
    // Checked before it is computed: a twentieth digit would wrap around 64 bits.
    if (r > (std::uint64_t(INT64_MAX) - d) / 10) return false;
    r = r * 10 + d;
  }
  v = negative ? -std::int64_t(r) : std::int64_t(r);
  return true;
}

// The block's text: at most 255 bytes, up to the first NUL, never past its end.
bool readblocktext(const std::string& name, std::string& text) {
  auto block = tsharedmemory::open(name);
  if (!block) return false;
  // Read through the descriptor: the writer may cut the block down while it is read.
  char data[handleblocksize - 1];
  std::size_t n = block->read(0, data, sizeof data);
  std::size_t len = 0;
  while (len < n && data[len] != 0) ++len;
  text.assign(data, len);
  return true;
}

// Handles are positive window ids; anything else names no window.
hwnd tohandle(std::int64_t v) { return v > 0 ? hwnd(v) : nowindow; }

}  // namespace

void initializesystemhelpers() { state(); }

void finalizesystemhelpers() { module.reset(); }

std::string getoskind() {
  tosversion v = systeminfo().getversion();
  switch (v.platformid) {
    case VER_PLATFORM_WIN32s: return "32s";
    case VER_PLATFORM_WIN32_WINDOWS: return v.major == 4 && v.minor == 0 ? "95" : "98";
    case VER_PLATFORM_WIN32_NT: return "nt";
    default: return "unknown";
  }
}

std::uint64_t gettotalphysicalmemory() { return memorystatus().totalphys; }

std::uint64_t getavailablephysicalmemory() { return memorystatus().availphys; }

std::uint64_t getusedphysicalmemory() {
  tmemorystatus m = memorystatus();
  return difference(m.totalphys, m.availphys);
}

std::uint64_t getusedpagefile() {
  tmemorystatus m = memorystatus();
  return difference(m.totalpagefile, m.availpagefile);
}

int getcursorx() { return windowsystem().getcursorpos().x; }

int getcursory() { return windowsystem().getcursorpos().y; }

std::string getwindowsfolder() { return "/usr/share/"; }

bool tregion::contains(int x, int y) const {
  for (const trect& r : rects)
    if (r.contains(x, y)) return true;
  return false;
}

void addregion(std::unique_ptr<tregion>& acc, std::unique_ptr<tregion> newregion) {
  if (!acc) {
    acc = std::move(newregion);
    return;
  }
  if (!newregion) return;
  for (const trect& r : newregion->rects)
    if (!r.empty()) acc->rects.push_back(r);
}

void executeprogram(const std::string& command, int /*showmode*/) {
  std::size_t slash = command.rfind('/');
  // A command without a folder part cannot change the folder: that fails as
  // an empty folder does.
  changecurrentfolder(slash == std::string::npos ? std::string() : command.substr(0, slash + 1));
  startprocess(command);
}

bool executefileifexists(const std::string& path) {
  if (!fileexists(path)) return false;
  executeprogram(path, 1);
  return true;
}

tticktime getticktime() {
  auto t = std::int32_t(systeminfo().gettickcount());
  return {t / 1000, t % 1000};
}

std::int64_t readhandleblock(const std::string& name, bool* exists) {
  std::string text;
  bool found = readblocktext(name, text);
  if (exists) *exists = found;
  std::int64_t v = -1;
  if (!found || !parsedecimal(text, v)) return -1;
  return v;
}

std::int64_t readtervosurfacehandle() { return readhandleblock("TervoSurfaceHWnd"); }

bool winampexists() { return state().seeker.search("Winamp", twindowseeker::contains, -1) != -1; }

bool harlunesurfaceexists() {
  return state().seeker.search("Harlune Surface", twindowseeker::contains, -1) != -1;
}

void connectlogconsole() {
  tlogconsolestate& c = state().console;
  bool exists = false;
  std::int64_t console = readhandleblock("MurrelHWnd", &exists);
  if (exists) c.console = console;
  std::string face;
  if (readblocktext("MurrelFace", face)) {
    tfieldarray fields;
    int count = splittext(face, ',', fields, int(fields.size()) - 1);
    for (int i = 0; i < logconsoleslots; ++i) {
      std::int64_t v = -1;
      if (i >= count || !parsedecimal(fields[std::size_t(i)], v)) v = -1;
      c.slots[std::size_t(i)] = v;
    }
  }
}

void writelog(const std::string& line) {
  const tlogconsolestate& c = state().console;
  twindowsystem& ws = windowsystem();
  hwnd console = tohandle(c.console);
  if (!ws.iswindow(console)) return;
  for (int i = 0; i < logconsoleslots; ++i) {
    hwnd slot = tohandle(c.slots[std::size_t(i)]);
    // A slot that names no window cannot carry the line: claiming it would
    // lose the line while a later slot is free. Any process can write the
    // console's blocks: only a window of the console's own client is a slot,
    // never the root or another program's window, whose caption we would overwrite.
    if (!ws.sameclient(slot, console) || !ws.iswindow(slot)) continue;
    if (!ws.getwindowtext(slot, 255).empty()) continue;
    if (!ws.setwindowtext(slot, line)) continue;
    ws.postmessage(console, FM_LOGLINE, std::uintptr_t(i), 0);
    return;
  }
}

const tlogconsolestate& logconsolestate() { return state().console; }

void broadcastmessage(unsigned msg, std::uintptr_t wparam) {
  twindowsystem& ws = windowsystem();
  for (hwnd w : ws.enumwindows()) {
    try {
      ws.sendmessage(w, msg, wparam, 0);
    } catch (...) {
      // One window's failure is not the others' business.
    }
  }
}

void redrawtoplevelwindows() {
  twindowsystem& ws = windowsystem();
  hwnd foreground = ws.getforegroundwindow();
  // Unmapping and mapping other clients' windows would lose their desktop,
  // stacking and iconic state under a window manager: redraw them instead.
  ws.redrawscreen();
  if (foreground) ws.setforegroundwindow(foreground);
}
