// Event elements: what the strip does when a panel passes a notable point.
// An element is empty, "beep", a wave file name, or wave file names joined by "+".
#pragma once
#include <cstdint>
#include <string>

// Performs an element: the beep, or each existing file played to its end in
// turn. True when the beep sounded or the last play call succeeded; false when
// no named file existed.
bool playelement(const std::string& element);

// Ticks at full load after which the return below full load fires the event.
constexpr std::int32_t cpubusyminimumticks = 9;

// One tick of the main window's one-second system timer for the CPU released
// event: counts consecutive ticks at which the CPU gauge stood at 100 and,
// at the first tick below it after at least nine of them, performs element.
// Returns true when the event fired.
bool cpureleasedtick(std::int32_t cpuposition, std::int32_t& cpubusyticks,
                     const std::string& element);
