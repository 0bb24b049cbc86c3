/*
 * Converts device-independent bitmaps between pixel formats. Each converter reads one descriptor
 * and fills another that has its own mapping, leaving the source alone; SetPixelsFormat chains
 * such steps and installs the last result. Widening copies indexes or looks up their colours, and
 * conversion to 1 bit compares each pixel with a mask colour. Reductions gather pixels into
 * weighted colour cells, split the cells again and again at the mean of the channel that varies
 * most, and use the mean of each final group as a palette entry.
 */
#include "surface/dibconvert.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "surface/dibrle.h"

// The condition is not evaluated, so code after a use must still handle the case itself, as
// SetPixelsFormat does by returning.
#define DIB_ASSERT(cond, msg) ((void)sizeof(cond), (void)(msg))

namespace {

// Depth alone is not enough: run-length encoded images have the same bit counts but must be
// decoded first. Converters call this before allocating, so a wrong source leaves nothing to free.
void require(const TDIBDescriptor& s, int bitcount) {
  if (s.Header.biBitCount != bitcount || s.Header.biCompression != BI_RGB) throw EtbitmapexBadDIBType();
}

// The result: a copy of the source over a new zero-filled mapping of `bitcount` rows.
TDIBDescriptor newresult(const TDIBDescriptor& s, int bitcount) {
  // Starting from a copy carries over the width, the sign of the height and the colour table, so
  // both images store their rows in the same order. The mapping fields are then replaced.
  TDIBDescriptor d = s;
  const std::int64_t size = dibimagesize(dibrows(s), dibstride(s.Header.biWidth, bitcount));
  // Checked before the cast to std::size_t, which would turn a negative size into a huge request.
  if (size < 0) throw EOutOfResources(dibErrorMessage);
  CreateFileMap(std::size_t(size), d.FileMap, d.Bits);
  d.ImageSize = std::int32_t(size);
  d.Header.biBitCount = std::uint16_t(bitcount);
  d.Header.biCompression = BI_RGB;
  // Zero is allowed for uncompressed images; the true byte count is kept in ImageSize.
  d.Header.biSizeImage = 0;
  return d;
}

// Pixel 10 is in byte 1, shifted right by 7 - 2 = 5, which picks bit 0x20.
inline int index1(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline int index4(const std::uint8_t* row, int x) { return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }

// Changes only its own half of the byte: writing 5 at an odd x over 0xA0 gives 0xA5.
inline void put4(std::uint8_t* row, int x, int v) {
  std::uint8_t& b = row[x >> 1];
  b = (x & 1) ? std::uint8_t((b & 0xF0) | (v & 0x0F)) : std::uint8_t((b & 0x0F) | (v << 4));
}

// Runs fn(srcrow, dstrow) over every row in storage order; releases the result on failure.
template <class Fn>
void eachrow(const TDIBDescriptor& s, TDIBDescriptor& d, Fn fn) {
  std::int64_t rows = dibrows(s);
  // Each side needs its own stride, since padding to four bytes depends on the depth: 5 pixels
  // take 8 bytes at 8 bits and 16 at 24 bits.
  std::int64_t ss = dibstride(s.Header.biWidth, s.Header.biBitCount);
  std::int64_t ds = dibstride(d.Header.biWidth, d.Header.biBitCount);
  for (std::int64_t y = 0; y < rows; ++y) fn(s.Bits + ss * y, d.Bits + ds * y);
}

// index(row, x) yields the source index. Deeper indexed formats keep that number, which still
// names the same colour because newresult copied the table; 24 bits stores the colour itself as
// blue, green, red.
template <class Index>
void expand(const TDIBDescriptor& s, TDIBDescriptor& result, int frombits, int tobits, Index index) {
  require(s, frombits);
  TDIBDescriptor d = newresult(s, tobits);
  const int w = s.Header.biWidth;
  eachrow(s, d, [&](const std::uint8_t* src, std::uint8_t* dst) {
    for (int x = 0; x < w; ++x) {
      int i = index(src, x);
      if (tobits == 4) {
        put4(dst, x, i);
      } else if (tobits == 8) {
        dst[x] = std::uint8_t(i);
      } else {
        const trgbquad& c = s.Colors[i];
        dst[3 * x] = c.rgbBlue, dst[3 * x + 1] = c.rgbGreen, dst[3 * x + 2] = c.rgbRed;
      }
    }
  });
  // Assigned last, so an exception before this point leaves the caller's descriptor as it was. The
  // other converters do the same.
  result = d;
}

// mask is 0x00BBGGRR, so 0x0000FF matches pure red only. The comparison is exact, with no
// tolerance.
bool ismask(const trgbquad& c, std::uint32_t mask) {
  return c.rgbRed == (mask & 0xFF) && c.rgbGreen == ((mask >> 8) & 0xFF) && c.rgbBlue == ((mask >> 16) & 0xFF);
}

// hit decides for each source pixel whether its bit is set. The result shows black for 0 and white
// for 1, whatever the mask colour was.
template <class Hit>
void mask(const TDIBDescriptor& s, TDIBDescriptor& result, int frombits, Hit hit) {
  require(s, frombits);
  TDIBDescriptor d = newresult(s, 1);
  d.Header.biClrUsed = 2;
  d.Colors[0] = trgbquad{0, 0, 0, 0};
  d.Colors[1] = trgbquad{255, 255, 255, 0};
  const int w = s.Header.biWidth;
  eachrow(s, d, [&](const std::uint8_t* src, std::uint8_t* dst) {
    for (int x = 0; x < w; ++x) {
      // Each byte is cleared when its first pixel is reached, because the following line only adds
      // bits.
      if ((x & 7) == 0) dst[x >> 3] = 0;
      if (hit(src, x)) dst[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
  });
  result = d;
}

// ---------------------------------------------------------------------------
// The recursive split shared by all reductions. The high-quality reduction
// feeds it the image's distinct colours, each weighted by its pixel count,
// which gives exactly the means, variances and partitions of splitting the
// pixels one by one; the histogram reductions feed it their cells.

struct dibcell {
  std::int32_t r, g, b;  // first the sums, later the cell colour
  std::uint32_t count;   // after the split: the palette index
  // Stays with the cell while compact and the splitter reorder the array, so callers can map each
  // palette index back to the colour it was assigned to.
  std::uint32_t number;  // cell number
};
// Five 32-bit fields without padding. truecolorhigh reserves one cell for each pixel, so a larger
// cell would cost memory in proportion to the image.
static_assert(sizeof(dibcell) == 20);

enum : std::uint8_t { chRed, chGreen, chBlue };

inline std::int32_t channelof(const dibcell& c, int ch) { return ch == chRed ? c.r : ch == chGreen ? c.g : c.b; }

// Nearest integer to num/den, halves to even.
std::uint8_t roundmean(std::int64_t num, std::int64_t den) {
  // 5 / 2 stays at 2 and 7 / 2 becomes 4, as an exact half goes to the even neighbour. den must
  // not be zero, which holds for groups of cells with nonzero counts.
  std::int64_t q = num / den, r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return std::uint8_t(q);
}

// Builds a palette of at most 2^maxdepth colours by halving the cell range at each level. It calls
// back exactly 2^maxdepth times, once for each leaf, whether or not the leaf holds cells, so the
// caller can know the total in advance.
class splitter {
 public:
  splitter(int maxdepth, tdibprogress cb, void* arg) : maxdepth_(maxdepth), cb_(cb), arg_(arg) {}

  // Room for a depth of 8 at most; a deeper split could overrun it and the 8-bit indexes.
  trgbquad palette[256];
  int colorcount = 0;

  // Reorders the cells in place and replaces each count by a palette index, so counts needed later
  // must be saved first. Cells with a count of zero must be removed beforehand.
  void run(dibcell* cells, std::size_t n) {
    split(cells, cells + n, 0);
  }

 private:
  void progress() {
    if (cb_) cb_(arg_);
  }

  void split(dibcell* lo, dibcell* hi, int depth) {
    // An empty range adds no colour but still walks its whole subtree to keep the number of
    // callbacks constant: at depth 2 of 4 it makes four calls.
    if (lo == hi) {
      if (depth < maxdepth_) {
        split(lo, hi, depth + 1);
        split(lo, hi, depth + 1);
      } else {
        progress();
      }
      return;
    }
    std::int64_t n = 0, s[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
    for (dibcell* c = lo; c != hi; ++c) {
      // Each cell weighs as much as its pixels, so n, s and s2 are what adding up the single
      // pixels would give.
      std::int64_t k = c->count;
      n += k;
      s[0] += k * c->r, s[1] += k * c->g, s[2] += k * c->b;
      s2[0] += k * c->r * c->r, s2[1] += k * c->g * c->g, s2[2] += k * c->b * c->b;
    }
    if (depth == maxdepth_) {
      std::uint8_t idx = std::uint8_t(colorcount);
      palette[colorcount] = trgbquad{roundmean(s[2], n), roundmean(s[1], n), roundmean(s[0], n), 0};
      // The count can be overwritten now: its sums are taken, and no deeper split reads this range
      // again.
      for (dibcell* c = lo; c != hi; ++c) c->count = idx;
      ++colorcount;
      progress();
      return;
    }
    // n^2 x variance, exactly; the weights are red 3, green 4, blue 2.
    __int128 v[3];
    // Two pixels of 0 and 10 give 2 * 100 - 10 * 10 = 100, which is n^2 = 4 times the variance 25.
    // For 40 million pixels n * s2 can reach about 10^20, beyond 64 bits, hence the wide type.
    for (int i = 0; i < 3; ++i) v[i] = __int128(n) * s2[i] - __int128(s[i]) * s[i];
    __int128 wr = 3 * v[0], wg = 4 * v[1], wb = 2 * v[2];
    // Ties go to red, then green, so the same image gives the same palette on each run.
    int ch = (wr >= wg && wr >= wb) ? chRed : (wg >= wr && wg >= wb) ? chGreen : chBlue;
    const std::int64_t floort = s[ch] / n;  // sums are never negative
    // Partitions in place: afterwards lo to i holds values up to the threshold and i to hi those
    // above it. Values 10, 20 and 31 with equal counts have the floor 20, so 31 goes up alone. The
    // lower part keeps at least one cell, since the smallest value cannot exceed the mean; when
    // all values are equal the upper part is empty.
    dibcell* i = lo;
    dibcell* j = hi;
    for (;;) {
      while (i < j && channelof(*i, ch) <= floort) ++i;
      while (i < j && channelof(*(j - 1), ch) > floort) --j;
      if (i >= j) break;
      std::swap(*i, *(j - 1));
    }
    // The threshold is the mean; v <= mean exactly when v <= floor(mean).
    // The upper part first: its leaves get the lower palette indexes.
    split(i, hi, depth + 1);
    split(lo, i, depth + 1);
  }

  int maxdepth_;
  tdibprogress cb_;
  void* arg_;
};

// Call after run. The colour count may be below 16 or 256, since empty leaves add none; the rest
// of the table is cleared because newresult had copied the source's colours into it.
TDIBDescriptor reducedresult(const TDIBDescriptor& s, int bitcount, const splitter& sp) {
  TDIBDescriptor d = newresult(s, bitcount);
  d.Header.biClrUsed = std::uint32_t(sp.colorcount);
  std::fill(d.Colors, d.Colors + 256, trgbquad{});
  std::copy(sp.palette, sp.palette + sp.colorcount, d.Colors);
  return d;
}

// Moves the cells that hold pixels to the front, keeping their order.
std::size_t compact(dibcell* cells, std::size_t n) {
  // Required before run when cells may be unused: a group made only of zero counts would divide by
  // zero when its mean is taken.
  return std::size_t(std::stable_partition(cells, cells + n, [](const dibcell& c) { return c.count != 0; }) - cells);
}

// Finds the exact distinct colours by a counting sort into 65536 buckets, splits them, then
// assigns every pixel its index by bucket position. This takes a few bytes of working memory per
// pixel but no search for each pixel.
void truecolorhigh(const TDIBDescriptor& s, TDIBDescriptor& result, int bitcount, tdibprogress cb, void* arg) {
  require(s, 24);
  const std::int64_t w = s.Header.biWidth, rows = dibrows(s);
  // Keeps the arrays of n entries bounded and the pixel counts within 32 bits.
  if (w * rows > 40000001) throw ERangeError();
  const std::int64_t stride = dibstride(w, 24);
  const std::size_t n = std::size_t(w * rows);

  // The distinct colours with their pixel counts: bucket the pixels by the top
  // bits of each channel, then count the remaining eight bits within a bucket.
  auto bucketof = [](const std::uint8_t* p) { return (p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3); };
  // Together the two functions keep all 24 bits, 16 in the bucket and 8 here. Red 200, green 100,
  // blue 50 has the bucket parts 25, 25 and 6, which make 52006, and the low byte 2.
  auto lowof = [](const std::uint8_t* p) { return std::uint8_t((p[2] & 7) << 5 | (p[1] & 3) << 3 | (p[0] & 7)); };
  // Counts go one slot up, so after the running sum start[b] is the first place of bucket b and
  // start[b + 1] its end. Three pixels in bucket 0 and two in bucket 1 give 0, 3, 5. The extra
  // entry gives the last bucket an end.
  std::vector<std::uint32_t> start(65537, 0);
  for (std::int64_t y = 0; y < rows; ++y) {
    const std::uint8_t* p = s.Bits + stride * y;
    for (std::int64_t x = 0; x < w; ++x, p += 3) ++start[std::size_t(bucketof(p)) + 1];
  }
  for (std::size_t b = 1; b <= 65536; ++b) start[b] += start[b - 1];
  // lows: the low bits of every pixel, grouped by bucket. Pixels fill their
  // bucket in storage order, so replaying that fill later finds each pixel's
  // place again without keeping it (and without walking the tree per pixel).
  std::unique_ptr<std::uint8_t[]> lows(new std::uint8_t[n]);
  // The next free place of each bucket. It is a separate array because start is needed unchanged
  // further down.
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::int64_t y = 0; y < rows; ++y) {
    const std::uint8_t* p = s.Bits + stride * y;
    for (std::int64_t x = 0; x < w; ++x, p += 3) lows[fill[std::size_t(bucketof(p))]++] = lowof(p);
  }
  std::vector<dibcell> cells;
  // There cannot be more distinct colours than pixels, so the vectors do not have to grow.
  cells.reserve(n);
  std::vector<std::uint8_t> cellow;  // the low bits of each distinct colour, by cell number
  cellow.reserve(n);
  std::vector<std::uint32_t> firstcell(65537, 0);
  // Must be all zero when a bucket begins. The second inner loop sees to that by clearing each
  // entry it has used, which avoids wiping 256 entries for every bucket.
  std::uint32_t tally[256] = {};
  for (std::uint32_t b = 0; b < 65536; ++b) {
    firstcell[b] = std::uint32_t(cells.size());
    const std::uint32_t from = start[b], to = start[b + 1];
    if (from == to) continue;
    for (std::uint32_t k = from; k < to; ++k) ++tally[lows[k]];
    for (std::uint32_t k = from; k < to; ++k) {
      std::uint8_t l = lows[k];
      // Emits a colour at its first appearance and skips repeats: low bytes 2, 7, 2 give one cell
      // for 2 with count 2 and one for 7 with count 1.
      if (!tally[l]) continue;
      // Puts the channels together again: bucket 52006 with low byte 2 gives red 25 * 8 + 0 = 200,
      // green 25 * 4 + 0 = 100 and blue 6 * 8 + 2 = 50.
      std::int32_t r = std::int32_t((b >> 11) << 3 | (l >> 5));
      std::int32_t g = std::int32_t(((b >> 5) & 63) << 2 | ((l >> 3) & 3));
      std::int32_t bl = std::int32_t((b & 31) << 3 | (l & 7));
      // number is the position before splitting, the same as the colour's place in cellow.
      cells.push_back(dibcell{r, g, bl, tally[l], std::uint32_t(cells.size())});
      cellow.push_back(l);
      tally[l] = 0;
    }
  }
  firstcell[65536] = std::uint32_t(cells.size());

  const int depth = bitcount == 8 ? 8 : 4;
  splitter sp(depth, cb, arg);
  // No compact is needed here, as a cell is made only from a nonzero tally.
  sp.run(cells.data(), cells.size());
  std::vector<std::uint8_t> cellindex(cells.size());
  // The splitter has shuffled the cells; storing by number brings the indexes back into bucket
  // order, matching firstcell and cellow.
  for (const dibcell& c : cells) cellindex[c.number] = std::uint8_t(c.count);
  cells = {};

  // The index of every grouped pixel, bucket by bucket; then each pixel's.
  std::unique_ptr<std::uint8_t[]> grouped(new std::uint8_t[n]);
  // Not cleared between buckets: entries left from an earlier one are not read, because each low
  // byte looked up in this bucket has a cell that has just set its entry.
  std::uint8_t bylow[256];
  for (std::uint32_t b = 0; b < 65536; ++b) {
    if (start[b] == start[b + 1]) continue;
    for (std::uint32_t c = firstcell[b]; c < firstcell[b + 1]; ++c) bylow[cellow[c]] = cellindex[c];
    for (std::uint32_t k = start[b]; k < start[b + 1]; ++k) grouped[k] = bylow[lows[k]];
  }
  lows.reset();

  TDIBDescriptor d = reducedresult(s, bitcount, sp);
  // Rewinds the fill positions and replays the first filling. This works only because eachrow
  // visits rows and pixels in the same order as the loop that wrote lows; another order would give
  // pixels the index of a bucket neighbour.
  std::copy(start.begin(), start.end() - 1, fill.begin());
  eachrow(s, d, [&](const std::uint8_t* src, std::uint8_t* dst) {
    const std::uint8_t* p = src;
    if (bitcount == 8) {
      for (std::int64_t x = 0; x < w; ++x, p += 3) dst[x] = grouped[fill[std::size_t(bucketof(p))]++];
    } else {
      for (std::int64_t x = 0; x < w; ++x, p += 3) put4(dst, int(x), grouped[fill[std::size_t(bucketof(p))]++]);
    }
  });
  result = d;
}

// The coarser reduction: colours that agree in their top 5, 6 and 5 bits share one cell and so one
// palette index. Its cell array has a fixed size, whatever the image's size.
void truecolorlow(const TDIBDescriptor& s, TDIBDescriptor& result, int bitcount, tdibprogress cb, void* arg) {
  require(s, 24);
  const std::int64_t w = s.Header.biWidth, rows = dibrows(s);
  const std::int64_t stride = dibstride(w, 24);
  std::vector<dibcell> cells(65536);
  for (std::uint32_t i = 0; i < 65536; ++i) cells[i] = dibcell{0, 0, 0, 0, i};
  auto cellof = [](const std::uint8_t* p) { return (p[2] >> 3) * 2048 + (p[1] >> 2) * 32 + (p[0] >> 3); };
  for (std::int64_t y = 0; y < rows; ++y) {
    const std::uint8_t* p = s.Bits + stride * y;
    for (std::int64_t x = 0; x < w; ++x, p += 3) {
      dibcell& c = cells[std::size_t(cellof(p))];
      // Only the low bits are summed, as the high ones are the same throughout a cell and are
      // known from its number. This keeps the 32-bit sums small.
      c.r += p[2] & 7, c.g += p[1] & 3, c.b += p[0] & 7;
      ++c.count;
    }
  }
  for (dibcell& c : cells) {
    if (!c.count) continue;
    const std::int32_t k = std::int32_t(c.count);
    // Average of the low bits plus the cell's base: red values 201 and 204 give (1 + 4) / 2 = 2,
    // plus 8 * 25, so 202. The division rounds down.
    c.r = c.r / k + 8 * std::int32_t(c.number >> 11);
    c.g = c.g / k + 4 * std::int32_t((c.number >> 5) & 63);
    c.b = c.b / k + 8 * std::int32_t(c.number & 31);
  }
  std::size_t used = compact(cells.data(), cells.size());
  splitter sp(bitcount == 8 ? 8 : 4, cb, arg);
  sp.run(cells.data(), used);
  // Cells without pixels stay 0 here, and no pixel looks them up.
  std::vector<std::uint8_t> lut(65536, 0);
  for (std::size_t i = 0; i < used; ++i) lut[cells[i].number] = std::uint8_t(cells[i].count);
  cells = {};
  TDIBDescriptor d = reducedresult(s, bitcount, sp);
  eachrow(s, d, [&](const std::uint8_t* src, std::uint8_t* dst) {
    if (bitcount == 8) {
      for (std::int64_t x = 0; x < w; ++x, src += 3) dst[x] = lut[std::size_t(cellof(src))];
    } else {
      for (std::int64_t x = 0; x < w; ++x, src += 3) put4(dst, int(x), lut[std::size_t(cellof(src))]);
    }
  });
  result = d;
}

}  // namespace

void Convert1BitRGBTo4BitRGB(const TDIBDescriptor& s, TDIBDescriptor& r) { expand(s, r, 1, 4, index1); }
void Convert1BitRGBTo8BitRGB(const TDIBDescriptor& s, TDIBDescriptor& r) { expand(s, r, 1, 8, index1); }
void Convert4BitRGBTo8BitRGB(const TDIBDescriptor& s, TDIBDescriptor& r) { expand(s, r, 4, 8, index4); }
void Convert1BitRGBToTrueColor(const TDIBDescriptor& s, TDIBDescriptor& r) { expand(s, r, 1, 24, index1); }
void Convert4BitRGBToTrueColor(const TDIBDescriptor& s, TDIBDescriptor& r) { expand(s, r, 4, 24, index4); }
void Convert8BitRGBToTrueColor(const TDIBDescriptor& s, TDIBDescriptor& r) {
  expand(s, r, 8, 24, [](const std::uint8_t* row, int x) { return int(row[x]); });
}

void ConvertTrueColorTo1BitRGB(const TDIBDescriptor& s, TDIBDescriptor& r, std::uint32_t m) {
  mask(s, r, 24, [&](const std::uint8_t* row, int x) {
    // The row's bytes are blue, green, red, the same order as the fields of trgbquad.
    return ismask(trgbquad{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0}, m);
  });
}
void Convert8BitRGBTo1BitRGB(const TDIBDescriptor& s, TDIBDescriptor& r, std::uint32_t m) {
  // Compares the colour rather than the index, so several indexes with the mask's colour all
  // become 1.
  mask(s, r, 8, [&](const std::uint8_t* row, int x) { return ismask(s.Colors[row[x]], m); });
}
void Convert4BitRGBTo1BitRGB(const TDIBDescriptor& s, TDIBDescriptor& r, std::uint32_t m) {
  mask(s, r, 4, [&](const std::uint8_t* row, int x) { return ismask(s.Colors[index4(row, x)], m); });
}

// Its cells are the 256 table entries weighted by how many pixels use them, so unused colours do
// not influence the new palette.
void Convert8BitRGBTo4BitRGB(const TDIBDescriptor& s, TDIBDescriptor& result, tdibprogress cb, void* arg) {
  require(s, 8);
  const int w = s.Header.biWidth;
  std::vector<dibcell> cells(256);
  for (std::uint32_t i = 0; i < 256; ++i)
    cells[i] = dibcell{s.Colors[i].rgbRed, s.Colors[i].rgbGreen, s.Colors[i].rgbBlue, 0, i};
  std::int64_t rows = dibrows(s), stride = dibstride(w, 8);
  for (std::int64_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = s.Bits + stride * y;
    for (int x = 0; x < w; ++x) ++cells[row[x]].count;
  }
  std::size_t used = compact(cells.data(), cells.size());
  splitter sp(4, cb, arg);
  sp.run(cells.data(), used);
  // Maps old indexes to new ones; entries that stay 0 belong to indexes found in no pixel.
  std::uint8_t table[256] = {};
  for (std::size_t i = 0; i < used; ++i) table[cells[i].number] = std::uint8_t(cells[i].count);
  TDIBDescriptor d = reducedresult(s, 4, sp);
  eachrow(s, d, [&](const std::uint8_t* src, std::uint8_t* dst) {
    for (int x = 0; x < w; ++x) put4(dst, x, table[src[x]]);
  });
  result = d;
}

void ConvertTrueColorTo8BitRGBHigh(const TDIBDescriptor& s, TDIBDescriptor& r, tdibprogress cb, void* arg) {
  truecolorhigh(s, r, 8, cb, arg);
}
void ConvertTrueColorTo4BitRGBHigh(const TDIBDescriptor& s, TDIBDescriptor& r, tdibprogress cb, void* arg) {
  truecolorhigh(s, r, 4, cb, arg);
}
void ConvertTrueColorTo8BitRGBLow(const TDIBDescriptor& s, TDIBDescriptor& r, tdibprogress cb, void* arg) {
  truecolorlow(s, r, 8, cb, arg);
}
void ConvertTrueColorTo4BitRGBLow(const TDIBDescriptor& s, TDIBDescriptor& r, tdibprogress cb, void* arg) {
  truecolorlow(s, r, 4, cb, arg);
}

// ---------------------------------------------------------------------------

void tinternaldib::SetPixelsFormat(TDIBPixelFormat NewFormat, bool HighQuality, tdibprogress cb, void* arg,
                                   std::uint32_t MaskColor) {
  using step = std::function<void(const TDIBDescriptor&, TDIBDescriptor&)>;
  // In these names D decodes and E encodes run lengths, c widens, M reduces to 1 bit by the mask
  // colour, and R and T reduce by splitting; c14 goes from 1 to 4 bits.
  const step D4 = Convert4BitRLETo4BitRGB, D8 = Convert8BitRLETo8BitRGB;
  const step E4 = Convert4BitRGBTo4BitRLE, E8 = Convert8BitRGBTo8BitRLE;
  const step c14 = Convert1BitRGBTo4BitRGB, c18 = Convert1BitRGBTo8BitRGB, c124 = Convert1BitRGBToTrueColor;
  const step c48 = Convert4BitRGBTo8BitRGB, c424 = Convert4BitRGBToTrueColor, c824 = Convert8BitRGBToTrueColor;
  // The lambdas bind the mask colour, or the callback and its argument, so that every step has the
  // same two-parameter form.
  const step M24 = [MaskColor](const TDIBDescriptor& s, TDIBDescriptor& r) { ConvertTrueColorTo1BitRGB(s, r, MaskColor); };
  const step M8 = [MaskColor](const TDIBDescriptor& s, TDIBDescriptor& r) { Convert8BitRGBTo1BitRGB(s, r, MaskColor); };
  const step M4 = [MaskColor](const TDIBDescriptor& s, TDIBDescriptor& r) { Convert4BitRGBTo1BitRGB(s, r, MaskColor); };
  const step R8 = [cb, arg](const TDIBDescriptor& s, TDIBDescriptor& r) { Convert8BitRGBTo4BitRGB(s, r, cb, arg); };
  const step T8 = [=](const TDIBDescriptor& s, TDIBDescriptor& r) {
    HighQuality ? ConvertTrueColorTo8BitRGBHigh(s, r, cb, arg) : ConvertTrueColorTo8BitRGBLow(s, r, cb, arg);
  };
  const step T4 = [=](const TDIBDescriptor& s, TDIBDescriptor& r) {
    HighQuality ? ConvertTrueColorTo4BitRGBHigh(s, r, cb, arg) : ConvertTrueColorTo4BitRGBLow(s, r, cb, arg);
  };
  // Chains indexed [from][to], in the order of TDIBPixelFormat.
  const std::vector<step> chains[6][6] = {
      /* pf1Bit    */ {{}, {c14}, {c14, E4}, {c18}, {c18, E8}, {c124}},
      /* pf4Bit    */ {{M4}, {}, {E4}, {c48}, {c48, E8}, {c424}},
      /* pf4BitRLE */ {{D4, M4}, {D4}, {}, {D4, c48}, {D4, c48, E8}, {D4, c424}},
      /* pf8Bit    */ {{M8}, {R8}, {R8, E4}, {}, {E8}, {c824}},
      /* pf8BitRLE */ {{D8, M8}, {D8, R8}, {D8, R8, E4}, {D8}, {}, {D8, c824}},
      /* pf24Bit   */ {{M24}, {T4}, {T4, E4}, {T8}, {T8, E8}, {}},
  };
  const TDIBPixelFormat from = GetPixelFormat();
  const std::vector<step>& chain = chains[from][NewFormat];
  // Only the diagonal of the table is empty, so this is the case where the format is already the
  // wanted one.
  if (chain.empty()) {
    DIB_ASSERT(false, "TInternalDIB.SetPixelsFormat: PixelFormat Error");
    return;
  }
  TDIBDescriptor current = descriptor;
  // False while current is still the bitmap's own descriptor, which the loop must not release.
  // From 8-bit RLE to 4-bit RLE, the results of decoding and of reducing are released; the encoded
  // one is kept.
  bool intermediate = false;
  for (const step& st : chain) {
    TDIBDescriptor next;
    try {
      st(current, next);
    } catch (...) {
      // Drops the last intermediate result; the bitmap's own descriptor has not been touched, so
      // it keeps its old format.
      if (intermediate) releasedescriptor(current);
      throw;
    }
    if (intermediate) releasedescriptor(current);
    current = next;
    intermediate = true;
  }
  // Reached only when every step has succeeded; the final result is handed over and so not
  // released here.
  replacedescriptor(current);
}
