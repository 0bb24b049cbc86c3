// The profile store's reader: users edit these files by hand. Any content
// loads; saving and loading again gives the same lines; a value written is
// read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "util/profiler.h"

namespace {
std::string folder() {
  static const std::string f = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("quellix-fuzz-profiler-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(p);
    return p.string() + "/";
  }();
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = folder() + "profile_fuzz";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  std::vector<std::string> first;
  std::int32_t number = 0;
  if (size >= 4) std::memcpy(&number, data, 4);
  {
    tprofiler p(path);
    first = p.lines();
    for (const std::string& line : first) {
      const std::string key = line.substr(0, line.find(','));
      // readinteger answers what the integer syntax makes of readstring's text.
      std::int32_t v = 7;
      (void)tprofiler::parseinteger(p.readstring(key, ""), v);
      if (p.readinteger(key, 7) != v) std::abort();
      if (p.readbool(key, false) != (p.readinteger(key, 0) != 0)) std::abort();
    }
    p.writeinteger("fuzznumber", number);
    if (p.readinteger("fuzznumber", ~number) != number) std::abort();
    if (p.lines().empty() || p.lines().front() != "fuzznumber," + std::to_string(number)) std::abort();
    first = p.lines();
  }
  tprofiler again(path);
  if (again.lines() != first) std::abort();
  return 0;
}
