/*
 * Reads performance counters through the registry's dynamic data and turns byte counts into
 * kilobyte text. A counter is started by reading its value under StartStat, sampled under StatData
 * and ended by reading it under StopStat, so start must come before read.
 */
#include "panels/statisticsreader.h"

#include "platform/os/sysinfo.h"
#include "util/texthelpers.h"

void tstatisticskeys::start(std::initializer_list<std::string_view> startcounters) {
  StatDataKey = std::make_unique<tregistry>(HKEY_DYN_DATA);
  StartStatKey = std::make_unique<tregistry>(HKEY_DYN_DATA);
  StopStatKey = std::make_unique<tregistry>(HKEY_DYN_DATA);
  // A key that does not open simply yields no values.
  StatDataKey->openkey("PerfStats\\StatData");
  StartStatKey->openkey("PerfStats\\StartStat");
  StopStatKey->openkey("PerfStats\\StopStat");
  std::int64_t discarded = 0;
  for (std::string_view c : startcounters) StartStatKey->readbinarydata(c, discarded);
}

void tstatisticskeys::stop(std::initializer_list<std::string_view> stopcounters) {
  // This makes a second stop, or one without a start, do nothing.
  if (!isopen()) return;
  std::int64_t discarded = 0;
  for (std::string_view c : stopcounters) StopStatKey->readbinarydata(c, discarded);
  StopStatKey.reset();
  StartStatKey.reset();
  StatDataKey.reset();
}

bool tstatisticskeys::read(std::string_view counter, std::int64_t& value) const {
  return StatDataKey && StatDataKey->readbinarydata(counter, value);
}

bool isntsystem() { return systeminfo().getversion().platformid == VER_PLATFORM_WIN32_NT; }

std::int32_t kilobytes(std::int64_t bytes) {
  // The unknown figure of -1024 bytes becomes -1 here; a plain -1 would truncate to 0 and pass for
  // a real figure.
  std::int64_t kb = bytes / 1024;
  if (kb > INT32_MAX) return INT32_MAX;
  if (kb < INT32_MIN) return INT32_MIN;
  return std::int32_t(kb);
}

std::string kilobytetext(std::int32_t kb, const char* unknowntext) {
  if (kb < 0) return unknowntext;
  return separatethousands(std::to_string(kb)) + "KB";
}

std::string tmonitorpanel::ShorterValue(int step) const {
  // Only while the value is the figure's own text: a panel that wrote another keeps it.
  if (FValueKilobytes < 0 || FValue != kilobytetext(FValueKilobytes, "")) return {};
  return kilobytesinunit(FValueKilobytes, step);
}
