// A system whose every figure a test sets: version, memory, power, tick count,
// statistics counters and the resource meter. Installed while it lives.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fake/installed.h"
#include "platform/os/resourcemeter.h"
#include "platform/os/statistics.h"
#include "platform/os/sysinfo.h"

class tsimulatedstatistics : public tstatisticsprovider {
 public:
  bool readcounter(std::string_view name, std::int64_t& value) override;
  void startcounter(std::string_view name) override;
  void stopcounter(std::string_view name) override;

  void set(const std::string& name, std::int64_t value) { counters[name] = value; }
  void remove(const std::string& name) { counters.erase(name); }
  int startcount(const std::string& name) const;
  int stopcount(const std::string& name) const;
  // Counters started more often than stopped.
  int openstarts(const std::string& name) const { return startcount(name) - stopcount(name); }

  std::map<std::string, std::int64_t, std::less<>> counters;
  // "start NAME", "stop NAME" and "read NAME", in order.
  std::vector<std::string> log;
  bool logreads = false;
};

class tsimulatedsystem : public tsysteminfo {
 public:
  tsimulatedsystem() = default;
  ~tsimulatedsystem() override = default;
  tsimulatedsystem(const tsimulatedsystem&) = delete;
  tsimulatedsystem& operator=(const tsimulatedsystem&) = delete;

  tosversion getversion() override { return version; }
  bool getmemorystatus(tmemorystatus& status) override;
  bool getpowerstatus(tpowerstatus& status) override;
  std::uint32_t gettickcount() override { return tickcount; }
  tstatisticsprovider& statistics() override { return stats; }
  std::unique_ptr<tresourcemeter> loadresourcemeter() override;

  void setversion(std::uint32_t platformid, std::uint32_t major, std::uint32_t minor);
  void advance(std::uint32_t ms) { tickcount += ms; }

  tosversion version;  // Linux by default
  tmemorystatus memory{512ull << 20, 256ull << 20, 1024ull << 20, 768ull << 20};
  bool memoryok = true;
  tpowerstatus power{AC_LINE_ONLINE, BATTERY_FLAG_NO_BATTERY, BATTERY_PERCENTAGE_UNKNOWN, -1};
  bool powerok = true;
  std::uint32_t tickcount = 0;
  tsimulatedstatistics stats;

  // The resource meter: absent unless a test says otherwise.
  bool resourcelibrary = false;
  bool resourceentry = true;
  std::int32_t freeresources[3] = {80, 70, 60};
  int resourceloads = 0;       // libraries loaded so far
  int resourcereferences = 0;  // loaded and not yet freed

 private:
  tinstalled<tsysteminfo, setsysteminfo> installed_{this};
};
