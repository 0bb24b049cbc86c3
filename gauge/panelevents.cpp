/*
 * Plays the sounds of an event element and, from a tick count the caller keeps, detects when a
 * long run of full CPU load ends.
 */
#include "gauge/panelevents.h"

#include <filesystem>
#include <system_error>

#include "platform/audio/sound.h"
#include "util/texthelpers.h"

namespace {

bool fileexists(const std::string& name) {
  if (name.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

bool playelement(const std::string& element) {
  if (element == "beep") {
    messagebeep(0);
    return true;
  }
  tfieldarray fields;
  int count = splittext(element, '+', fields, -1);
  bool played = false;
  for (int i = 0; i < count; ++i) {
    const std::string& name = fields[std::size_t(i)];
    if (!fileexists(name)) continue;
    // SND_NOSTOP makes the call fail rather than cut off a sound already playing.
    played = sndplaysound(name, SND_SYNC | SND_NOSTOP);
  }
  return played;
}

bool cpureleasedtick(std::int32_t cpuposition, std::int32_t& cpubusyticks,
                     const std::string& element) {
  if (cpuposition == 100) {
    ++cpubusyticks;
    return false;
  }
  // Nine ticks at 100 followed by 99 fire; after eight, the count is only cleared.
  bool fired = cpubusyticks >= cpubusyminimumticks;
  if (fired) playelement(element);
  cpubusyticks = 0;
  return fired;
}
