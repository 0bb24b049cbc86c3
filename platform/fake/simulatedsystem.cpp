/*
 * Answers system queries from plain fields a test sets, and logs counter starts and stops for the
 * counting methods to search afterwards. A meter handed out reads its figures live from the system
 * that made it, so it must not outlive that system.
 */
#include "platform/fake/simulatedsystem.h"

#include <algorithm>

bool tsimulatedstatistics::readcounter(std::string_view name, std::int64_t& value) {
  // Logged before the lookup, so a read of a missing counter shows up too.
  if (logreads) log.push_back("read " + std::string(name));
  auto it = counters.find(name);
  if (it == counters.end()) return false;
  value = it->second;
  return true;
}

void tsimulatedstatistics::startcounter(std::string_view name) { log.push_back("start " + std::string(name)); }

void tsimulatedstatistics::stopcounter(std::string_view name) { log.push_back("stop " + std::string(name)); }

int tsimulatedstatistics::startcount(const std::string& name) const {
  // Whole entries are compared, so counting "A" does not pick up "start AB".
  return int(std::count(log.begin(), log.end(), "start " + name));
}

int tsimulatedstatistics::stopcount(const std::string& name) const {
  return int(std::count(log.begin(), log.end(), "stop " + name));
}

bool tsimulatedsystem::getmemorystatus(tmemorystatus& status) {
  // A failed query overwrites the caller's status with a default one, so old figures cannot pass
  // for new.
  status = memoryok ? memory : tmemorystatus{};
  return memoryok;
}

bool tsimulatedsystem::getpowerstatus(tpowerstatus& status) {
  status = powerok ? power : tpowerstatus{};
  return powerok;
}

void tsimulatedsystem::setversion(std::uint32_t platformid, std::uint32_t major, std::uint32_t minor) {
  version.platformid = platformid;
  version.major = major;
  version.minor = minor;
}

namespace {
class tsimulatedmeter : public tresourcemeter {
 public:
  // The count follows the meter's lifetime, which shows a test any meter still held.
  explicit tsimulatedmeter(tsimulatedsystem& s) : s_(s) { ++s_.resourcereferences; }
  ~tsimulatedmeter() override { --s_.resourcereferences; }
  bool hasentry() override { return s_.resourceentry; }
  std::int32_t getfreesystemresources(std::int32_t kind) override {
    return kind >= 0 && kind < 3 ? s_.freeresources[kind] : 0;
  }

 private:
  tsimulatedsystem& s_;
};
}  // namespace

std::unique_ptr<tresourcemeter> tsimulatedsystem::loadresourcemeter() {
  if (!resourcelibrary) return nullptr;
  ++resourceloads;
  return std::make_unique<tsimulatedmeter>(*this);
}
