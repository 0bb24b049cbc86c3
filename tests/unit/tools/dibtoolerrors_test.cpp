// dibtool's failures: the real reason for each file it cannot read, one line
// for each command-line mistake with exit code 2, and failed writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixturetree.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {
// Runs the built dibtool through a shell and compares its exit code and its complete message with
// the expected ones. SetUp writes a small valid picture, so that a usage or write failure cannot
// be blamed on the input. Unreadable files and failed writes must end with code 1, command-line
// mistakes with code 2. Output is captured with both streams merged unless a test passes its own
// redirection to separate them.
class Dibtoolerrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(QUELLIX_BINARY_DIR) + "/tools/dibtool")) GTEST_SKIP() << "dibtool not built";
    // A valid 2 x 2, 24-bit picture.
    std::string ok = "BM";
    // Appends the low n bytes of v, least significant first, as BMP fields are stored: put(70, 4)
    // adds 46 00 00 00 in hexadecimal.
    auto put = [&](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) ok += char(v >> (8 * i));
    };
    // The rest of the 14-byte file header: file size 70, reserved 0, and pixels starting at 54,
    // which is 14 + 40.
    put(70, 4), put(0, 4), put(54, 4);
    // The 40-byte info header: its own size, width 2, height 2, one plane, 24 bits. These take 16
    // bytes and the six zero fields below the other 24.
    put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    // Two 24-bit pixels take 6 bytes and each row is padded to 8, so two rows need 16 bytes, and
    // 54 + 16 gives the 70 stated above.
    ok += std::string(16, '\x7f');
    std::ofstream(path("ok.bmp"), std::ios::binary) << ok;
  }
  std::string path(const std::string& n) const { return (dir / n).string(); }
  // Both streams: a failure prints nothing else.
  static tcommandresult dibtool(const std::string& args, const std::string& redirect = "2>&1") {
    return run(std::string(QUELLIX_BINARY_DIR) + "/tools/dibtool " + args + " " + redirect);
  }
  tfixturetree tree{"dibtoolerr"};
  fs::path dir = tree.dir();
};
}  // namespace

TEST_F(Dibtoolerrors, EachUnreadableFileSaysWhy) {
  std::ofstream(path("empty.bmp"));
  fs::create_directory(dir / "folder.bmp");
  std::ofstream(path("text.bmp")) << "hello world!";  // 12 bytes
  std::ofstream(path("short.bmp")) << "BM";
  std::string bad = "BM";
  for (int i = 0; i < 12; ++i) bad += '\0';
  // The explicit length 16 keeps the zero bytes, at which a plain literal would end. The headers
  // are complete, so the bit count of 7 is what gets reported.
  bad += std::string("\x28\0\0\0\2\0\0\0\2\0\0\0\1\0\7\0", 16) + std::string(24, '\0');
  std::ofstream(path("bits7.bmp"), std::ios::binary) << bad;
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here; the tool
  // has to answer with the file's type instead.
  ASSERT_EQ(run("mkfifo '" + path("fifo.bmp") + "'").status, 0);
  struct {
    const char* file;
    std::string says;
  } cases[] = {
      {"empty.bmp", "the file is empty"},
      {"folder.bmp", "Is a directory"},
      {"text.bmp", "not a DIB/BMP file (no \"BM\" signature)"},
      {"short.bmp", "file is truncated"},
      {"bits7.bmp", "malformed or unsupported bitmap data (unsupported bit count 7)"},
      {"fifo.bmp", "Not a regular file (a FIFO)"},
      {"missing.bmp", "cannot open the file (no such file)"},
  };
  for (const auto& c : cases) {
    tcommandresult r = dibtool("info '" + path(c.file) + "'");
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.output, "dibtool: " + path(c.file) + ": " + c.says + "\n");
  }
}

TEST_F(Dibtoolerrors, UsageMistakesAreOneLineAndCodeTwo) {
  // Both strings end with a space so that the next argument can be appended directly.
  const std::string ok = "'" + path("ok.bmp") + "' ";
  const std::string out = "'" + path("o.bmp") + "' ";
  struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"", "a command is missing (info or convert)"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"info", "info needs a FILE"},
      {"info a b", "info takes one FILE, not 2"},
      {"info --verbose", "unknown option '--verbose'"},
      {"convert " + ok + out + "--format", "--format needs a value: 1, 4, 4rle, 8, 8rle or 24"},
      {"convert " + ok + out + "--format 8 --mask-color", "--mask-color needs a value: RRGGBB"},
      {"convert " + ok + out + "--format 16", "bad --format '16' (want 1, 4, 4rle, 8, 8rle or 24)"},
      {"convert " + ok + out + "--format 8 --mask-color red", "bad --mask-color 'red' (want RRGGBB)"},
      {"convert " + ok + out + "--format 8 --bogus", "unknown option '--bogus'"},
      {"convert " + ok + out + "extra --format 8", "too many arguments: 'extra'"},
      {"convert " + ok + "--format 8", "convert needs IN, OUT and --format: OUT is missing"},
      {"convert --format 8", "convert needs IN, OUT and --format: IN is missing"},
      {"convert " + ok + out, "convert needs IN, OUT and --format: --format is missing"},
  };
  for (const auto& c : cases) {
    tcommandresult r = dibtool(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.output, "dibtool: " + c.says + " (dibtool --help shows the usage)\n") << c.args;
  }
  EXPECT_FALSE(fs::exists(dir / "o.bmp"));
  // Standard error is discarded, so the usage text must arrive on standard output.
  tcommandresult help = dibtool("--help", "2>/dev/null");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: dibtool info FILE"), std::string::npos);
}

TEST_F(Dibtoolerrors, AFailedWriteIsAFailure) {
  // /dev/full can be opened but refuses every write with "No space left on device", so the failure
  // comes while writing.
  tcommandresult r = dibtool("convert '" + path("ok.bmp") + "' /dev/full --format 8");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "dibtool: /dev/full: cannot write the file (No space left on device)\n");
  // The order matters: standard error first joins the captured stream, then standard output alone
  // moves to /dev/full.
  r = dibtool("info '" + path("ok.bmp") + "'", "2>&1 >/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "dibtool: cannot write the output: No space left on device\n");
  // The same command succeeds with a working output, so the failure above was not due to the
  // picture.
  EXPECT_EQ(dibtool("info '" + path("ok.bmp") + "'").status, 0);
}
