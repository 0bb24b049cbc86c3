// The dibtool program: info, conversions, and one clear line for each failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/fixturetree.h"
#include "support/run.h"
#include "surface/bitmapex.h"

namespace fs = std::filesystem;

namespace {

// stdout and stderr of dibtool with these arguments.
tcommandresult dibtool(const std::string& args) {
  return run(std::string(QUELLIX_BINARY_DIR) + "/tools/dibtool " + args + " 2>&1");
}

// Each test gets its own folder holding one picture, noise.bmp. Tests run the built program on it
// through a shell and judge it by exit status, captured text and the files it leaves behind.
class Dibtool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(QUELLIX_BINARY_DIR) + "/tools/dibtool")) GTEST_SKIP() << "dibtool not built";
    // 24-bit noise: reduces fine, cannot be run-length encoded.
    tbitmapex b;
    b.SetBitCount(24);
    b.SetWidth(20);
    b.SetHeight(10);
    // The fixed seed gives the same noise on every run, so whether run-length encoding pays off
    // does not vary between runs.
    std::mt19937 rng(5);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) b.SetPixel(x, y, rng() & 0xFFFFFF);
    // Set after the noise so that it overwrites whatever landed there. The mask test relies on
    // this pixel being white and on (4, 4) being another colour.
    b.SetPixel(3, 4, clWhite);
    b.SaveToFile((dir / "noise.bmp").string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Quoted for the shell command line. Code that opens a file itself uses (dir / name).string(),
  // since the quotes would become part of the name.
  std::string path(const char* name) const {
    std::string quoted = "'";
    quoted += (dir / name).string();
    quoted += '\'';
    return quoted;
  }
  tfixturetree tree{"dibtool"};
  // Initialised from tree, so it must stay declared after it: members are built in declaration
  // order.
  fs::path dir = tree.dir();
};

TEST_F(Dibtool, InfoTellsSizeDepthAndFormat) {
  tcommandresult r = dibtool("info " + path("noise.bmp"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("20 x 10"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("bit count:    24"), std::string::npos);
  EXPECT_NE(r.output.find("pf24Bit"), std::string::npos);
}

TEST_F(Dibtool, ConvertsToEveryFormatThatFits) {
  struct {
    const char* format;
    TDIBPixelFormat expect;
  } cases[] = {{"8", pf8Bit}, {"4", pf4Bit}, {"1", pf1Bit}, {"24", pf24Bit}};
  // Each pass writes the same out.bmp, so the depth read back is checked before the next
  // conversion replaces it.
  for (auto c : cases) {
    tcommandresult r = dibtool("convert " + path("noise.bmp") + " " + path("out.bmp") + " --format " + c.format + " --high-quality");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");  // no progress bar without a terminal
    tbitmapex b;
    b.LoadFromFile((dir / "out.bmp").string());
    EXPECT_EQ(b.PixelFormat(), c.expect) << c.format;
  }
  // With a mask colour the one-bit result marks matching pixels: white at (3, 4) becomes 1, the
  // noise at (4, 4) becomes 0.
  ASSERT_EQ(dibtool("convert " + path("noise.bmp") + " " + path("mask.bmp") + " --format 1 --mask-color FFFFFF").status, 0);
  tbitmapex m;
  m.LoadFromFile((dir / "mask.bmp").string());
  EXPECT_EQ(m.GetPixel(3, 4), 1u);
  EXPECT_EQ(m.GetPixel(4, 4), 0u);
}

TEST_F(Dibtool, FailuresGiveOneLineAndNonZeroStatus) {
  std::ofstream((dir / "text.bmp").string()) << "hello, world: this is plain text, not a picture";
  std::ofstream((dir / "short.bmp").string()) << "BM";
  struct {
    std::string args;
    const char* says;
  } cases[] = {
      {"convert " + path("noise.bmp") + " " + path("o.bmp") + " --format 8rle", "run-length encoding would be larger"},
      {"info " + path("text.bmp"), "not a DIB/BMP file"},
      {"info " + path("short.bmp"), "truncated"},
      {"info " + path("missing.bmp"), "cannot open"},
      {"convert " + path("noise.bmp") + " " + path("o.bmp") + " --format 16", "bad --format"},
      {"convert " + path("noise.bmp") + " " + path("o.bmp") + " --format 8 --mask-color red", "bad --mask-color"},
  };
  for (auto& c : cases) {
    tcommandresult r = dibtool(c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the output begins with the program's name.
    EXPECT_EQ(r.output.rfind("dibtool: ", 0), 0u) << r.output;
  }
  // Three of the cases name o.bmp as their output; none of them may leave it behind.
  EXPECT_FALSE(fs::exists(dir / "o.bmp"));
}

}  // namespace
