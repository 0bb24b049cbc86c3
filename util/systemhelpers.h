// The system in a few fixed shapes: which system this is, memory figures,
// the pointer, starting programs, time since boot, and the family's side of
// the log console, handle blocks, broadcasts and window searches.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

// Family window messages.
constexpr unsigned FM_RESTARTSOURCES = 1691;
constexpr unsigned FM_TERMINATE = 1692;
constexpr unsigned FM_LOGLINE = 1693;
constexpr unsigned FM_CONNECTLOG = 1694;
constexpr unsigned FM_TERVOHOSTCHANGED = 1697;
constexpr unsigned FM_HARLUNEHOSTCHANGED = 1699;
constexpr unsigned FM_RECAPTURE = 1700;

// Size of a handle block: decimal text ended by NUL.
constexpr std::size_t handleblocksize = 256;
constexpr int logconsoleslots = 12;

struct tticktime {
  std::int32_t tickseconds = 0;
  std::int32_t tickmilliseconds = 0;
};

// Module state (seeker, log console state): made at program start, released
// at its end. Every function also works without it, creating it on first use.
void initializesystemhelpers();
void finalizesystemhelpers();

// "32s", "95", "98", "nt", or "unknown" on a system of none of the Windows lines.
std::string getoskind();

// Byte counts in 64 bits; 0 when the system does not tell. The page file is the swap space.
std::uint64_t gettotalphysicalmemory();
std::uint64_t getavailablephysicalmemory();
std::uint64_t getusedphysicalmemory();
std::uint64_t getusedpagefile();

int getcursorx();
int getcursory();
// The system's shared data folder, with its trailing "/".
std::string getwindowsfolder();

// A window shape: the union of its rectangles.
struct tregion {
  std::vector<trect> rects;
  bool contains(int x, int y) const;
};
// acc := acc united with newregion, which the call consumes; a null acc takes newregion over.
void addregion(std::unique_ptr<tregion>& acc, std::unique_ptr<tregion> newregion);

// Changes the current folder to the command's folder (EInOutError when that
// fails, and nothing starts), then starts the named file itself, without a
// shell and without arguments. A failing start is silent. X programs have no
// show mode: showmode is accepted and ignored.
void executeprogram(const std::string& command, int showmode);
// True when the file existed and executeprogram ran for it.
bool executefileifexists(const std::string& path);

tticktime getticktime();

// The number in a handle block: at most 255 bytes up to the first NUL, within
// the block's real size. -1 when the text is not a decimal number; when the
// block does not exist, -1 too and *exists is set false.
std::int64_t readhandleblock(const std::string& name, bool* exists = nullptr);
std::int64_t readtervosurfacehandle();

bool winampexists();
bool harlunesurfaceexists();

struct tlogconsolestate {
  std::int64_t console = 0;  // 0 until the first connection, -1 when unparsable
  std::array<std::int64_t, logconsoleslots> slots{};
};
// Re-reads "MurrelHWnd" and "MurrelFace"; an absent block leaves its part as it was.
void connectlogconsole();
// Hands the line to the first empty slot of a running console, or drops it.
void writelog(const std::string& line);
const tlogconsolestate& logconsolestate();
// Sends msg with wparam (lparam 0) to every top-level window, ours included;
// a failure at one window does not stop the others.
void broadcastmessage(unsigned msg, std::uintptr_t wparam);
// Makes every window on the screen draw itself again, then gives the foreground back.
void redrawtoplevelwindows();
