// What the monitor panels share: the statistics keys a panel opens, reads and
// closes, the kilobyte figures of memory counters, and the alarm colours.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "gauge/gaugepanel.h"
#include "platform/os/statistics.h"

// A byte figure that stands for "unknown": a kilobyte figure of -1.
constexpr std::int64_t unknownbytes = -1024;

// The three keys of a panel with statistics, open between start and stop.
class tstatisticskeys {
 public:
  // Opens StatDataKey, StartStatKey and StopStatKey (in this order) and reads
  // each start counter from StartStatKey. Keys already open are replaced.
  void start(std::initializer_list<std::string_view> startcounters);
  // Reads each stop counter from StopStatKey, then closes the keys (stop,
  // start, data). Nothing happens when they are not open.
  void stop(std::initializer_list<std::string_view> stopcounters);
  bool isopen() const { return StatDataKey != nullptr; }
  // The counter's current figure from StatDataKey; false when unreadable.
  bool read(std::string_view counter, std::int64_t& value) const;

  std::unique_ptr<tregistry> StatDataKey, StartStatKey, StopStatKey;
};

// The panels choose their sources by this, asking at every use.
bool isntsystem();
// A 64-bit unsigned byte count as the panels' signed figure.
inline std::int64_t bytefigure(std::uint64_t v) { return v > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(v); }
// Kilobytes of a byte count, truncated toward zero, within 32 bits; an
// unknown (negative) figure stays negative.
std::int32_t kilobytes(std::int64_t bytes);
// "86,236KB", or the unknown text for a negative figure.
std::string kilobytetext(std::int32_t kb, const char* unknowntext);

// A monitor panel: a gauge panel whose alarm turns title and value red.
// A hidden one reads nothing when the refresh timers ask it to update: shown
// again, it paints from a fresh reading.
class tmonitorpanel : public tgaugepanel {
 public:
  using tgaugepanel::tgaugepanel;
  // A kilobyte value too wide for the panel is drawn in megabytes, then gigabytes.
  std::string ShorterValue(int step) const override;

 protected:
  // The value text of a figure in kilobytes (the unknown text for a negative one).
  void setkilobytevalue(std::int32_t kb, const char* unknowntext) {
    FValue = kilobytetext(kb, unknowntext);
    FValueKilobytes = kb;
  }
  // Written to the fields, without a repaint.
  void showalarm(bool& alarm) {
    alarm = true;
    FTitleColor = clRed;
    FValueColor = clRed;
  }
  void clearalarm(bool& alarm) {
    alarm = false;
    FTitleColor = FChosenTitleColor;
    FValueColor = FChosenValueColor;
  }

 private:
  std::int32_t FValueKilobytes = -1;
};
