// What the system says about itself: version, memory, power, time since boot,
// its statistics and its resource meter. Tests install a simulated system.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class tstatisticsprovider;
class tresourcemeter;

constexpr std::uint32_t VER_PLATFORM_WIN32s = 0;
constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
// This platform is none of the Windows lines.
constexpr std::uint32_t VER_PLATFORM_LINUX = 0x100;

struct tosversion {
  std::uint32_t platformid = VER_PLATFORM_LINUX;
  std::uint32_t major = 0, minor = 0, build = 0;  // of the kernel here
};

// Byte counts in 64 bits. The page file is the swap space.
struct tmemorystatus {
  std::uint64_t totalphys = 0, availphys = 0, totalpagefile = 0, availpagefile = 0;
};

constexpr std::uint8_t AC_LINE_OFFLINE = 0, AC_LINE_ONLINE = 1, AC_LINE_UNKNOWN = 255;
constexpr std::uint8_t BATTERY_FLAG_CHARGING = 8, BATTERY_FLAG_NO_BATTERY = 128, BATTERY_FLAG_UNKNOWN = 255;
constexpr std::uint8_t BATTERY_PERCENTAGE_UNKNOWN = 255;

struct tpowerstatus {
  std::uint8_t aclinestatus = AC_LINE_UNKNOWN;
  std::uint8_t batteryflag = BATTERY_FLAG_UNKNOWN;
  std::uint8_t batterylifepercent = BATTERY_PERCENTAGE_UNKNOWN;  // 0..100, 255 = unknown or no battery
  std::int32_t batterylifetime = -1;  // seconds, -1 = unknown
};

class tsysteminfo {
 public:
  virtual ~tsysteminfo() = default;
  virtual tosversion getversion() = 0;
  // False when the figures could not be had (the status is then all zero).
  virtual bool getmemorystatus(tmemorystatus& status) = 0;
  // False when the power state could not be had (no battery is not a failure).
  virtual bool getpowerstatus(tpowerstatus& status) = 0;
  // Milliseconds since boot, time in suspend included, wrapping at 2^32.
  virtual std::uint32_t gettickcount() = 0;
  // Milliseconds since the watched machine booted, -1 when unknown: the tick
  // count here, another machine's uptime for a remote one.
  virtual std::int64_t uptimems() { return gettickcount(); }
  virtual tstatisticsprovider& statistics() = 0;
  // A new reference to the resource-meter library; nullptr when there is none.
  virtual std::unique_ptr<tresourcemeter> loadresourcemeter() = 0;
};

// CLOCK_BOOTTIME in milliseconds, wrapping at 2^32.
std::uint32_t boottickcount();

// The running system unless a test installed another.
tsysteminfo& systeminfo();
// nullptr puts the running system back. The caller keeps ownership; the one
// installed before (nullptr for the running system) is returned, to be put back.
tsysteminfo* setsysteminfo(tsysteminfo* system);

class tprocstatistics;

// The Linux system: figures from a /proc and a /sys tree (the real ones by default).
class tlinuxsystem : public tsysteminfo {
 public:
  static constexpr const char* defaultprocroot = "/proc";
  static constexpr const char* defaultsysroot = "/sys";
  explicit tlinuxsystem(const std::string& procroot = defaultprocroot, const std::string& sysroot = defaultsysroot);
  ~tlinuxsystem() override;

  tosversion getversion() override;
  bool getmemorystatus(tmemorystatus& status) override;
  bool getpowerstatus(tpowerstatus& status) override;
  std::uint32_t gettickcount() override;
  tstatisticsprovider& statistics() override;
  std::unique_ptr<tresourcemeter> loadresourcemeter() override;

  tprocstatistics& procstatistics() { return *stats_; }
  const std::string& sysroot() const { return sysroot_; }

 private:
  std::unique_ptr<tprocstatistics> stats_;
  std::string sysroot_;
  tosversion version_;  // asked at every panel refresh: taken once
};
