// The battery reader on a fuzzed /sys/class/power_supply: the input is a
// series of files, each one byte naming the supply (high nibble, four
// supplies) and the attribute (low nibble), then its content up to a NUL.
// Whatever the files say, the status stays within its documented ranges.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/os/sysinfo.h"

namespace fs = std::filesystem;

namespace {
const fs::path& root() {
  static const fs::path r =
      fs::temp_directory_path() / ("quellix-fuzz-power-" + std::to_string(std::random_device{}()));
  return r;
}

constexpr const char* attributes[] = {"type",        "scope",      "online",      "present",
                                      "status",      "energy_full", "energy_now", "power_now",
                                      "charge_full", "charge_now", "capacity"};
constexpr const char* supplies[] = {"BAT0", "BAT1", "AC", "hid-mouse"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path base = root() / "class" / "power_supply";
  fs::remove_all(base);
  for (const char* s : supplies) fs::create_directories(base / s);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const unsigned selector = std::uint8_t(rest[0]);
    rest.remove_prefix(1);
    const std::size_t cut = rest.find('\0');
    const std::string_view content = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    const char* supply = supplies[(selector >> 4) % std::size(supplies)];
    const char* attribute = attributes[(selector & 15) % std::size(attributes)];
    std::ofstream(base / supply / attribute, std::ios::binary | std::ios::trunc)
        .write(content.data(), std::streamsize(content.size()));
  }
  tlinuxsystem sys("/nonexistent", root().string());
  tpowerstatus p;
  if (!sys.getpowerstatus(p)) std::abort();
  if (p.aclinestatus != AC_LINE_OFFLINE && p.aclinestatus != AC_LINE_ONLINE && p.aclinestatus != AC_LINE_UNKNOWN)
    std::abort();
  if (p.batterylifepercent > 100 && p.batterylifepercent != BATTERY_PERCENTAGE_UNKNOWN) std::abort();
  if ((p.batterylifepercent == BATTERY_PERCENTAGE_UNKNOWN) != (p.batteryflag == BATTERY_FLAG_NO_BATTERY)) std::abort();
  if (p.batterylifetime < -1) std::abort();
  return 0;
}
