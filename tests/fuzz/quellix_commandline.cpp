// Quellix's command line: any arguments either start the program (-1, nothing
// printed) or are one of its options, answered with its exit code and text;
// the arguments read back as they were given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/primaryform.h"
#include "platform/os/programpath.h"
#include "shell/commandline.h"

namespace {
std::string entry;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // --autostart writes and removes an entry: in a folder of this run's own, never the user's.
  auto folder = std::filesystem::temp_directory_path() / ("quellix-fuzz-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("HOME", folder.c_str(), 1);
  entry = (folder / "autostart" / "quellix.desktop").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args{"quellix"};
  for (std::size_t from = 0; size > 0;) {
    std::size_t nul = all.find('\0', from);
    args.push_back(all.substr(from, nul == std::string::npos ? std::string::npos : nul - from));
    if (nul == std::string::npos) break;
    from = nul + 1;
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = int(args.size());

  std::ostringstream out, err;
  const int code = runcommandlineoption(argc, argv.data(), out, err);
  const std::string first = argc > 1 ? args[1] : "";
  const std::string mode = argc > 2 ? args[2] : "";
  if (first == "--help" || first == "-h") {
    if (code != 0 || out.str().rfind("Usage: quellix", 0) != 0 || !err.str().empty()) std::abort();
  } else if (first == "--version") {
    if (code != 0 || out.str().rfind("quellix ", 0) != 0 || !err.str().empty()) std::abort();
  } else if (first == "--autostart") {
    if (mode == "on") {
      if (code != 0 || !std::filesystem::exists(entry)) std::abort();
    } else if (mode == "off") {
      if (code != 0 || std::filesystem::exists(entry)) std::abort();
    } else if (code != 2 || err.str().rfind("quellix: --autostart wants on or off", 0) != 0) {
      std::abort();
    }
  } else if (code != -1 || !out.str().empty() || !err.str().empty()) {
    std::abort();
  }

  // A normal start: every argument reads back whole, and only "-iconic" or "--iconic" starts hidden.
  setcommandline(argc, argv.data());
  if (paramcount() != argc - 1) std::abort();
  bool iconic = false;
  for (int i = 1; i < argc; ++i) {
    if (paramstr(i) != args[std::size_t(i)]) std::abort();
    iconic = iconic || args[std::size_t(i)] == "-iconic" || args[std::size_t(i)] == "--iconic";
  }
  if (!paramstr(argc).empty() || tprimaryform::startediconic() != iconic) std::abort();
  setcommandline(0, nullptr);
  return 0;
}
