// Per-frame drawing of a gauge panel (69 x 30): block copies with the mask
// operations, the value text with a warm glyph cache, text extents, fills.
#include <benchmark/benchmark.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {

constexpr int W = 69, H = 30;

// The three pictures share one size, and integer division makes the left half 34 of the 69
// columns. FillRect is the only drawing done here, so the right half keeps whatever setSize leaves
// in it.
struct tpanelimages {
  tbitmap composition, mask, work;
  tpanelimages() {
    for (tbitmap* b : {&composition, &mask, &work}) b->setSize(W, H);
    mask.Canvas().Brush().setColor(clBlack);
    mask.Canvas().FillRect({0, 0, W / 2, H});
    work.Canvas().Brush().setColor(rgb(40, 90, 200));
    work.Canvas().FillRect({0, 0, W / 2, H});
  }
};

// Shared body of the three copy benchmarks; only the raster operation differs. The composition is
// not reset between passes, so with SRCAND and SRCPAINT it settles after the first pass and later
// passes rewrite the same values.
void blit(benchmark::State& state, std::uint32_t rop) {
  tpanelimages p;
  for (auto _ : state) {
    p.composition.Canvas().BitBlt(0, 0, W, H, p.work.Canvas(), 0, 0, rop);
    benchmark::DoNotOptimize(p.composition.View().bits);
  }
  // One item is one pixel, 69 x 30 = 2070 a pass, so rates compare across operations and surfaces.
  state.SetItemsProcessed(state.iterations() * W * H);
}
void BM_BitBltSrcCopy(benchmark::State& s) { blit(s, SRCCOPY); }
void BM_BitBltSrcAnd(benchmark::State& s) { blit(s, SRCAND); }
void BM_BitBltSrcPaint(benchmark::State& s) { blit(s, SRCPAINT); }
BENCHMARK(BM_BitBltSrcCopy);
BENCHMARK(BM_BitBltSrcAnd);
BENCHMARK(BM_BitBltSrcPaint);

// The panel's picture onto a 24-bit bottom-up surface (the shared surface).
void BM_BitBltTo24BitSurface(benchmark::State& state) {
  tpanelimages p;
  // A row is 900 x 3 = 2700 bytes, already a multiple of four, so 30 rows need 81000 bytes.
  std::vector<std::uint8_t> bytes(std::size_t(dibstride(900, 24)) * 30);
  // The view holds a bare pointer into bytes: the vector must outlive the canvas and must not be
  // resized while it is in use.
  tpixelview v{bytes.data(), 900, 30, 24, dibstride(900, 24), true};
  tcanvas surface(v);
  for (auto _ : state) {
    // The picture lands on columns 365 to 433. Its first byte in a row is 365 x 3 = 1095, which is
    // not a multiple of four, so the copy starts unaligned.
    surface.BitBlt(73 * 5, 0, W, H, p.composition.Canvas(), 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_BitBltTo24BitSurface);

void BM_FillRect(benchmark::State& state) {
  tbitmap b;
  b.setSize(W, H);
  tcanvas& c = b.Canvas();
  c.Brush().setColor(clSilver);
  for (auto _ : state) {
    c.FillRect({0, 0, W, H});
    benchmark::DoNotOptimize(b.View().bits);
  }
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_FillRect);

void BM_ValueText(benchmark::State& state) {
  tbitmap b;
  b.setSize(W, H);
  tcanvas& c = b.Canvas();
  c.Font().setName("Arial");
  c.Font().setSize(7);
  c.Brush().setStyle(bsClear);
  c.TextOut(0, 0, "1,234,567K");  // warm the cache
  for (auto _ : state) {
    // Right-aligned with three free columns. A text 11 high starts at row 20, so its box ends one
    // row below the bitmap. Both measurements are part of the timed work.
    c.TextOut(W - c.TextWidth("1,234,567K") - 3, H - c.TextHeight("1,234,567K") + 1, "1,234,567K");
    benchmark::DoNotOptimize(b.View().bits);
  }
}
BENCHMARK(BM_ValueText);

void BM_JapaneseTitle(benchmark::State& state) {
  tbitmap b;
  b.setSize(W, H);
  tcanvas& c = b.Canvas();
  c.Font().setName("ＭＳ Ｐゴシック");
  c.Brush().setStyle(bsClear);
  c.TextOut(3, 0, "空きメモリ");
  for (auto _ : state) {
    c.TextOut(3, 0, "空きメモリ");
    benchmark::DoNotOptimize(b.View().bits);
  }
}
BENCHMARK(BM_JapaneseTitle);

void BM_TextExtent(benchmark::State& state) {
  tcanvas c;
  c.Font().setName("Arial");
  c.Font().setSize(7);
  for (auto _ : state) benchmark::DoNotOptimize(c.TextExtent("1,234,567K"));
}
BENCHMARK(BM_TextExtent);

// What the text-extent helper does: a fresh scratch bitmap whose font is
// given name and size, per measurement.
void BM_TextExtentScratchBitmap(benchmark::State& state) {
  for (auto _ : state) {
    tbitmap scratch;
    scratch.Canvas().Font().setName("Arial");
    scratch.Canvas().Font().setSize(7);
    benchmark::DoNotOptimize(scratch.Canvas().TextWidth("1,234,567K"));
  }
}
BENCHMARK(BM_TextExtentScratchBitmap);

void BM_FramePolygonMask(benchmark::State& state) {
  tbitmap b;
  b.setSize(W, H);
  tcanvas& c = b.Canvas();
  c.Pen().setColor(clWhite);
  c.Brush().setColor(clWhite);
  for (auto _ : state) {
    // The left edge slants 20 columns over 30 rows, passing x = 21 at row 15. Pen and brush share
    // a colour, so outline and inside form one shape.
    c.Polygon({{11, 0}, {31, H}, {W, H}, {W, 0}});
    benchmark::DoNotOptimize(b.View().bits);
  }
}
BENCHMARK(BM_FramePolygonMask);

}  // namespace
