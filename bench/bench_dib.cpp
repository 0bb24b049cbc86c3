// The bitmap library's speed: RLE4/RLE8 encoding and decoding (MB/s of
// uncompressed pixels) and the colour reductions 24 -> 8 and 24 -> 4 bits on a
// 1920 x 1080 plasma picture made by ImageMagick when the benchmark starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <random>

#include "surface/dibconvert.h"
#include "surface/dibrle.h"
#include "surface/internaldib.h"

namespace {

// A palette picture with runs, as the panels' pictures have: horizontal bands
// with a few short details in every row.
std::unique_ptr<tinternaldib> banded(int bitcount) {
  auto dib = std::make_unique<tinternaldib>();
  dib->ReleaseDIB();
  dib->SetupDIB(1920, 1080, bitcount, bitcount == 8 ? 256 : 16);
  const std::int64_t stride = dibstride(1920, bitcount);
  for (int y = 0; y < 1080; ++y) {
    // Rows are addressed by stride, not width, so any padding at a row's end is stepped over.
    std::uint8_t* row = dib->descriptor.Bits + stride * y;
    // Counts bytes, not pixels: at 4 bits one byte holds two pixels, so 1920 pixels take 960
    // bytes.
    const int units = bitcount == 8 ? 1920 : 960;
    for (int x = 0; x < units; ++x) {
      // Bands are 40 rows high and blocks 97 bytes wide. At y = 100, x = 200 this gives (2 + 2) %
      // 13 = 4. The result stays within 0 to 12 and so fits the 16-colour palette too.
      int v = (y / 40 + x / 97) % 13;
      // Three bytes in every 211 take a value that changes with each x, which breaks the run: in
      // row 0, bytes 211 to 213 become 2, 3 and 4.
      if (x % 211 < 3) v = (x + y) % 11;  // a short literal now and then
      // Multiplying by 0x11 puts the index in both nibbles, 12 becoming 0xCC, so both pixels of
      // the byte are equal and runs survive at 4 bits.
      row[x] = bitcount == 8 ? std::uint8_t(v) : std::uint8_t(v * 0x11);
    }
  }
  return dib;
}

// Each pass starts with a fresh descriptor and releases it inside the loop, so the cost of the
// output's memory is part of the result.
void encode(benchmark::State& state, int bitcount) {
  auto dib = banded(bitcount);
  for (auto _ : state) {
    TDIBDescriptor out;
    if (bitcount == 8)
      Convert8BitRGBTo8BitRLE(dib->descriptor, out);
    else
      Convert4BitRGBTo4BitRLE(dib->descriptor, out);
    // Encoded size over raw size: below 1 means the code is smaller. The input never changes, so
    // each pass stores the same figure.
    state.counters["ratio"] = double(out.ImageSize) / dib->descriptor.ImageSize;
    releasedescriptor(out);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * dib->descriptor.ImageSize);
}

// The picture is encoded once, before timing starts, and that code feeds every pass. It is
// released only after the loop.
void decode(benchmark::State& state, int bitcount) {
  auto dib = banded(bitcount);
  TDIBDescriptor code;
  if (bitcount == 8)
    Convert8BitRGBTo8BitRLE(dib->descriptor, code);
  else
    Convert4BitRGBTo4BitRLE(dib->descriptor, code);
  for (auto _ : state) {
    TDIBDescriptor out;
    if (bitcount == 8)
      Convert8BitRLETo8BitRGB(code, out);
    else
      Convert4BitRLETo4BitRGB(code, out);
    releasedescriptor(out);
  }
  // Counts the raw size, not the size of the code, so decoding and encoding rates can be compared
  // directly.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * dib->descriptor.ImageSize);
  releasedescriptor(code);
}

void BM_RLE8Encode(benchmark::State& s) { encode(s, 8); }
void BM_RLE8Decode(benchmark::State& s) { decode(s, 8); }
void BM_RLE4Encode(benchmark::State& s) { encode(s, 4); }
void BM_RLE4Decode(benchmark::State& s) { decode(s, 4); }
BENCHMARK(BM_RLE8Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLE8Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLE4Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLE4Decode)->Unit(benchmark::kMillisecond);

// The plasma picture, made once.
const tinternaldib& plasma() {
  // A function-local static is initialised on the first call only, so repeated runs of the
  // reducers share one picture.
  static std::unique_ptr<tinternaldib> dib = [] {
    namespace fs = std::filesystem;
    // The random suffix keeps two benchmark runs at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("quellix-bench-plasma-" + std::to_string(std::random_device{}()) + ".bmp");
    // The fixed seed gives the same fractal each time, which keeps results comparable between
    // runs.
    const std::string cmd = "/usr/bin/convert -size 1920x1080 -seed 7 plasma:fractal BMP3:'" + file.string() + "'";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "bench_dib: cannot make the plasma picture (needs imagemagick)\n");
      std::exit(1);
    }
    std::ifstream in(file, std::ios::binary);
    auto d = std::make_unique<tinternaldib>();
    d->LoadFromStream(in);
    // The stream is still open here, but POSIX allows an open file to be unlinked, and the picture
    // has been loaded by now.
    fs::remove(file);
    return d;
  }();
  return *dib;
}

using reducer = void (*)(const TDIBDescriptor&, TDIBDescriptor&, tdibprogress, void*);
void reduce(benchmark::State& state, reducer fn) {
  // Fetched before the loop, so making the picture is never timed.
  const tinternaldib& src = plasma();
  for (auto _ : state) {
    TDIBDescriptor out;
    fn(src.descriptor, out, nullptr, nullptr);
    releasedescriptor(out);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * src.Width * src.Height);
}

void BM_Reduce24To8High(benchmark::State& s) { reduce(s, ConvertTrueColorTo8BitRGBHigh); }
void BM_Reduce24To8Low(benchmark::State& s) { reduce(s, ConvertTrueColorTo8BitRGBLow); }
void BM_Reduce24To4High(benchmark::State& s) { reduce(s, ConvertTrueColorTo4BitRGBHigh); }
void BM_Reduce24To4Low(benchmark::State& s) { reduce(s, ConvertTrueColorTo4BitRGBLow); }
BENCHMARK(BM_Reduce24To8High)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce24To8Low)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce24To4High)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce24To4Low)->Unit(benchmark::kMillisecond);

}  // namespace
