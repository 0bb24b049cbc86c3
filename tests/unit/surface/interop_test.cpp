// Files written by the library open with the same pixels in ImageMagick and
// Pillow, and their BMP files load here with the pixels they decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/fixturetree.h"
#include "support/run.h"
#include "surface/bitmapex.h"

namespace fs = std::filesystem;

namespace {

const char* imconvert = "/usr/bin/convert";
const char* python = "/usr/bin/python3";

// A file that cannot be opened gives an empty vector, not an error, so a decoder that wrote
// nothing shows up later as a wrong size or unequal pixels.
std::vector<std::uint8_t> readfile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Exit status of a command whose output does not matter.
int status(const std::string& cmd) { return run(cmd + " >/dev/null 2>&1").status; }

class Interop : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running. Pillow is checked by importing it,
  // since the interpreter may be there without the package.
  void SetUp() override {
    if (!fs::exists(imconvert) || status(std::string(python) + " -c 'import PIL'") != 0)
      GTEST_SKIP() << "needs imagemagick and python3-pil (scripts/deps.sh test)";
  }

  // The picture as RGB bytes, top row first, as each decoder sees it.
  std::vector<std::uint8_t> bymagick(const fs::path& f) {
    fs::path out = dir / "im.rgb";
    // The rgb: output has no header, just three 8-bit samples per pixel, so its length is width *
    // height * 3. The check is an EXPECT because an ASSERT cannot stand in a function that returns
    // a value.
    EXPECT_EQ(status(std::string(imconvert) + " '" + f.string() + "' -depth 8 rgb:'" + out.string() + "'"), 0) << f;
    return readfile(out);
  }
  std::vector<std::uint8_t> bypillow(const fs::path& f) {
    fs::path out = dir / "pil.rgb";
    // The shell sees the program in single quotes, so the Python code uses only double quotes. The
    // paths go in as arguments: after -c, sys.argv[1] is the picture and sys.argv[2] the output.
    EXPECT_EQ(status(std::string(python) +
                  " -c 'import sys; from PIL import Image; open(sys.argv[2],\"wb\").write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' '" +
                  f.string() + "' '" + out.string() + "'"),
              0)
        << f;
    return readfile(out);
  }
  static std::vector<std::uint8_t> byus(tbitmapex& bmp) {
    // The change to 24 bits happens on a copy, so a caller's bitmap keeps the format under test.
    tbitmapex copy;
    copy.Assign(&bmp);
    if (copy.PixelFormat() != pf24Bit) copy.SetPixelFormat(pf24Bit);
    std::vector<std::uint8_t> out;
    // Rows run from the top and each pixel goes out as red, green, blue, the order of the
    // decoders' raw output, so the vectors compare byte for byte.
    for (int y = 0; y < copy.Height(); ++y)
      for (int x = 0; x < copy.Width(); ++x) {
        tcolor c = copy.GetPixel(x, y);
        out.push_back(std::uint8_t(getrvalue(c)));
        out.push_back(std::uint8_t(getgvalue(c)));
        out.push_back(std::uint8_t(getbvalue(c)));
      }
    return out;
  }
  static std::vector<std::uint8_t> byus(const fs::path& f) {
    tbitmapex bmp;
    bmp.LoadFromFile(f.string());
    return byus(bmp);
  }

  // This must stay declared before dir, whose initialiser calls tree.dir(): members are
  // initialised in the order of their declaration.
  tfixturetree tree{"interop"};
  fs::path dir = tree.dir();
};

TEST_F(Interop, TheirFilesLoadWithTheirPixels) {
  const fs::path plasma = dir / "plasma.png";
  // The fixed seed repeats the picture on each run. The width of 37 makes rows need padding at
  // each palette depth and at 24 bits: 111 bytes become 112, at 8 bits 37 become 40, at 4 bits 19
  // become 20 and at 1 bit 5 become 8.
  ASSERT_EQ(status(std::string(imconvert) + " -size 37x23 -seed 5 plasma:fractal '" + plasma.string() + "'"), 0);
  const std::string src = "'" + plasma.string() + "'";
  // The colour count steers the depth: 200 colours need 8 bits per pixel, 12 fit in 4. BMP2 asks
  // ImageMagick for the older, shorter header, BMP3 for the Windows 3 one. The start of the name
  // also decides which decoder gives the reference.
  struct {
    const char* name;
    std::string make;  // command writing the file %s
  } files[] = {
      {"im24.bmp", std::string(imconvert) + " " + src + " BMP3:%s"},
      {"im8.bmp", std::string(imconvert) + " " + src + " -colors 200 -type Palette -compress none BMP3:%s"},
      {"im8rle.bmp", std::string(imconvert) + " " + src + " -colors 20 -type Palette -compress RLE BMP3:%s"},
      {"im4.bmp", std::string(imconvert) + " " + src + " -colors 12 -type Palette -compress none BMP3:%s"},
      {"im1.bmp", std::string(imconvert) + " " + src + " -monochrome BMP3:%s"},
      {"imcore8.bmp", std::string(imconvert) + " " + src + " -colors 200 -type Palette BMP2:%s"},
      {"imcore4.bmp", std::string(imconvert) + " " + src + " -colors 12 -type Palette BMP2:%s"},
      {"pil24.bmp", std::string(python) + " -c 'from PIL import Image; Image.open(\"" + plasma.string() + "\").convert(\"RGB\").save(\"%s\")'"},
      {"pil32.bmp", std::string(python) + " -c 'from PIL import Image; Image.open(\"" + plasma.string() + "\").convert(\"RGBA\").save(\"%s\")'"},
      {"pil8.bmp", std::string(python) + " -c 'from PIL import Image; Image.open(\"" + plasma.string() + "\").convert(\"L\").save(\"%s\")'"},
      {"pilp.bmp", std::string(python) + " -c 'from PIL import Image; Image.open(\"" + plasma.string() + "\").quantize(100).save(\"%s\")'"},
      {"pil1.bmp", std::string(python) + " -c 'from PIL import Image; Image.open(\"" + plasma.string() + "\").convert(\"1\").save(\"%s\")'"},
  };
  for (auto& f : files) {
    const fs::path p = dir / f.name;
    std::string cmd = f.make;
    // Only the first %s is replaced, so a command may name its output just once.
    cmd.replace(cmd.find("%s"), 2, p.string());
    ASSERT_EQ(status(cmd), 0) << cmd;
    SCOPED_TRACE(f.name);
    // rfind with position 0 can match only at the start, which makes it a prefix test: pil8.bmp
    // goes to Pillow, im8.bmp to ImageMagick. Each file is thus judged by the tool that wrote it.
    const auto truth = std::string(f.name).rfind("pil", 0) == 0 ? bypillow(p) : bymagick(p);
    ASSERT_EQ(truth.size(), 37u * 23 * 3) << f.name;
    EXPECT_EQ(byus(p), truth) << f.name;
  }
}

// 16- and 32-bit files with and without bit fields, in the layouts those
// writers use; Pillow decodes each as the reference.
TEST_F(Interop, SixteenAndThirtyTwoBitFilesMatchPillow) {
  const fs::path script = dir / "make.py";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before Python starts. In it, 13 pixels of 16 bits take 26 bytes and are padded to 28,
  // while 32-bit rows need no padding. The positive height means that the first row written is the
  // bottom one.
  std::ofstream(script) << R"(import struct, sys, random
random.seed(3)
w, h = 13, 7
def save(name, bc, comp, masks, px):
    stride = (w * bc // 8 + 3) // 4 * 4
    rows = b''
    for y in range(h):
        row = b''.join(struct.pack('<H' if bc == 16 else '<I', p) for p in px[y * w:(y + 1) * w])
        rows += row + bytes(stride - len(row))
    extra = b''.join(struct.pack('<I', m) for m in masks)
    off = 14 + 40 + len(extra)
    hdr = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bc, comp, len(rows), 2835, 2835, 0, 0)
    open(sys.argv[1] + '/' + name, 'wb').write(b'BM' + struct.pack('<IHHI', off + len(rows), 0, 0, off) + hdr + extra + rows)
n = w * h
save('rgb555.bmp', 16, 0, [], [random.getrandbits(15) for _ in range(n)])
save('rgb565.bmp', 16, 3, [0xF800, 0x07E0, 0x001F], [random.getrandbits(16) for _ in range(n)])
save('xrgb.bmp', 32, 0, [], [random.getrandbits(24) for _ in range(n)])
save('bgrx.bmp', 32, 3, [0xFF000000, 0x00FF0000, 0x0000FF00], [random.getrandbits(32) & 0xFFFFFF00 for _ in range(n)])
)";
  ASSERT_EQ(status(std::string(python) + " '" + script.string() + "' '" + dir.string() + "'"), 0);
  for (const char* name : {"rgb555.bmp", "rgb565.bmp", "xrgb.bmp", "bgrx.bmp"}) {
    // Channels narrower than 8 bits are shifted up, not scaled: their low
    // bits are 0 here, where Pillow repeats the top bits into them.
    const std::string n = name;
    // One mask per channel in the order red, green, blue. A five-bit 10110 loads here as 0xB0, and
    // 0xF8 clears the three low bits that the reference may have set. The green of rgb565 has six
    // bits, hence 0xFC.
    const std::uint8_t keep[3] = {std::uint8_t(n == "rgb555.bmp" || n == "rgb565.bmp" ? 0xF8 : 0xFF),
                                  std::uint8_t(n == "rgb555.bmp" ? 0xF8 : n == "rgb565.bmp" ? 0xFC : 0xFF),
                                  std::uint8_t(n == "rgb555.bmp" || n == "rgb565.bmp" ? 0xF8 : 0xFF)};
    auto truth = bypillow(dir / name);
    ASSERT_EQ(truth.size(), 13u * 7 * 3) << name;
    for (std::size_t i = 0; i < truth.size(); ++i) truth[i] &= keep[i % 3];
    EXPECT_EQ(byus(dir / name), truth) << name;
  }
}

// The reference is the bitmap in memory after its conversion, not the source picture: colours lost
// to a small palette are accepted, but the saved file must decode to just what the bitmap holds.
TEST_F(Interop, OurFilesOpenWithTheSamePixelsInBoth) {
  // Flat areas, so that the run-length encodings fit.
  const fs::path src = dir / "shapes.bmp";
  ASSERT_EQ(status(std::string(imconvert) + " -size 61x41 xc:'#3060a0' -fill '#f0e010' -draw 'rectangle 8,5 40,30' -fill '#20c040' -draw 'rectangle 30,20 55,38' +antialias BMP3:'" +
                src.string() + "'"),
            0);
  const TDIBPixelFormat formats[] = {pf24Bit, pf8Bit, pf8BitRLE, pf4Bit, pf4BitRLE, pf1Bit};
  for (bool high : {false, true}) {
    for (TDIBPixelFormat f : formats) {
      tbitmapex bmp;
      // Loading afresh for each format keeps the losses of one conversion out of the next.
      bmp.LoadFromFile(src.string());
      bmp.HighQuality = high;
      // This is the fill of the first rectangle, #f0e010, so the mask colour does occur in the
      // picture.
      bmp.MaskColor = rgb(0xf0, 0xe0, 0x10);
      bmp.SetPixelFormat(f);
      // The name holds only the format, so the second quality pass overwrites the files of the
      // first, which have been compared by then.
      const fs::path out = dir / ("ours" + std::to_string(int(f)) + ".bmp");
      bmp.SaveToFile(out.string());
      const auto ours = byus(bmp);
      EXPECT_EQ(bymagick(out), ours) << "format " << f;
      EXPECT_EQ(bypillow(out), ours) << "format " << f;
    }
  }
}

}  // namespace
