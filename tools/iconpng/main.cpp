// Writes the program's icon as PNG files for installation, in the icon theme's
// layout: FOLDER/<n>x<n>/apps/quellix.png for each size (16 to 64 by default).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/programicon.h"
#include "platform/graphics/pngwriter.h"

// Makes one folder and one file for each size, printing every path once it is written. The first
// failure stops the run, and files of earlier sizes stay in place.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: iconpng FOLDER [SIZE...]\n");
    return 2;
  }
  std::vector<int> sizes;
  // atoi gives 0 for text that is no number, which the range check below then refuses.
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {16, 22, 24, 32, 48, 64};
  for (int n : sizes) {
    if (n < 8 || n > 256) {
      std::fprintf(stderr, "iconpng: size %d is not between 8 and 256\n", n);
      return 2;
    }
    std::string s = std::to_string(n);
    std::filesystem::path dir = std::filesystem::path(argv[1]) / (s + "x" + s) / "apps";
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing, opening the file fails and
    // the check after close reports it.
    std::filesystem::create_directories(dir, ec);
    std::vector<std::uint8_t> png = encodepng(renderprogramicon(n));
    std::ofstream out(dir / "quellix.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes the last bytes, so the stream is tested only afterwards; a full disk may not
    // show before.
    out.close();
    if (!out) {
      std::fprintf(stderr, "iconpng: cannot write %s\n", (dir / "quellix.png").c_str());
      return 1;
    }
    std::printf("%s\n", (dir / "quellix.png").c_str());
  }
  return 0;
}
