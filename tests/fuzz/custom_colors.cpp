// The colour dialog's custom-colour file as a user may have edited it: any
// content loads; the 16 slots confirmed back are what the next dialog reads,
// and a dialog closed without a choice writes the file it read.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "dialogs/colordialogex.h"
#include "platform/fake/scripteddialogs.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;

namespace {
const fs::path& folder() {
  static const fs::path f = [] {
    fs::path p = fs::temp_directory_path() / ("quellix-fuzz-colours-" + std::to_string(std::random_device{}()));
    fs::create_directories(p / "profile");
    setprogrampath((p / "quellix").string());
    return p;
  }();
  return f;
}

std::unique_ptr<tcolordialogex> open() {
  auto d = std::make_unique<tcolordialogex>(nullptr);
  d->setname("colordialogex");
  d->endloading();
  return d;
}

std::string content(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = folder() / "profile" / "customcolors_colordialogex";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  tscripteddialogs dialogs;
  tcustomcolors read;
  {
    auto d = open();
    read = d->customcolorslots();
    dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{clBlack, read});
    if (!d->Execute()) std::abort();
    if (d->customcolorslots() != read) std::abort();
  }
  const std::string confirmed = content(file);
  {
    auto d = open();
    if (d->customcolorslots() != read) std::abort();
    dialogs.coloranswers.push_back(std::nullopt);
    if (d->Execute()) std::abort();
  }
  if (content(file) != confirmed) std::abort();
  return 0;
}
