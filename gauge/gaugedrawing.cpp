// How a gauge panel turns its properties into pixels. The expensive images
// (background and gauge colouring) are built by RebuildImages; every Paint
// only composes background, fill, texts and frame and copies the result out.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "gauge/displayhelpers.h"
#include "gauge/gaugepanel.h"
#include "gauge/halftone.h"
#include "gauge/panelhost.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "surface/bitmapex.h"

// Everything a composition is made of besides the images, which change only
// with a rebuild: a frame with the same look is not composed again. The base
// is all but the value text, which alone changes on most frames.
struct tgaugelook {
  struct tbase {
    int width = 0, height = 0, edge = 0;
    std::string title, center;
    tcolor titlecolor = 0, centercolor = 0;
    bool titlevisible = false, centervisible = false;
    tbevelingtype beveling = blnone;
    tfont titlefont, centerfont;
    bool operator==(const tbase&) const = default;
  } base;
  struct tvalue {
    std::string text;
    tcolor color = 0;
    bool visible = false;
    tfont font;
    bool operator==(const tvalue&) const = default;
  } value;
};

namespace {

constexpr tcolor whitecolor = 0xFFFFFF;
constexpr tcolor interlacecolor = 0xCCCCCC;
constexpr tcolor silvercolor = 0xC0C0C0;
constexpr tcolor darkedgecolor = 0x808080;
constexpr tcolor lightedgecolor = 0xEFEFEF;
constexpr tcolor blinkcolor = 0x0000FF;
constexpr tcolor flatgaugecolor = 0xF0CAA6;
// The fill's border and the shading stripes lean right by this much from top to bottom
// (times the panel's scale).
constexpr int slant1 = 20;

bool deepcolor() { return getscreenbitsperpixel() > 8; }

constexpr int nogauge = -1000000;

// Where the fill of a w pixel wide gauge ends; nogauge when none is drawn.
int gaugeedge(bool visible, std::int32_t max, std::int32_t position, int w, int slant) {
  if (!visible || max == 0 || position < 1) return nogauge;
  // Any ratio beyond the ends draws the same picture; the clamp keeps e in range.
  double ratio = double(position) / double(max) * double(w + slant);
  return int(std::clamp(ratio, double(-slant), double(w + slant)));
}

void setdrawcolor(tcanvas& c, tcolor color) {
  c.Pen().setStyle(psSolid);
  c.Pen().setColor(color);
  c.Brush().setStyle(bsSolid);
  c.Brush().setColor(color);
}

void fillflat(tbitmap& image, tcolor color) {
  tcanvas& c = image.Canvas();
  setdrawcolor(c, color);
  c.Rectangle(0, 0, image.Width(), image.Height());
}

int capchannel(double v) {
  int i = int(v);  // toward zero
  return i > 255 ? 255 : i;
}

// Diagonal stripes from 0.7 times the base colour at the left to 1.3 times at the right.
void shade(tbitmap& image, tcolor base, int slant) {
  tcanvas& c = image.Canvas();
  int w = image.Width(), h = image.Height();
  for (int x = -slant; x <= w; ++x) {
    // Worked out in double and held as a 32-bit float, as the factor is stored.
    const double f = float(double(x + slant) / double(w + slant) * 0.6 + 0.7);
    tcolor color = rgb(capchannel(getrvalue(base) * f), capchannel(getgvalue(base) * f),
                       capchannel(getbvalue(base) * f));
    setdrawcolor(c, color);
    c.MoveTo(x, 0);
    c.LineTo(x + slant, h);
  }
}

// Stripes blending from left to right; a 0 at one end blends toward black.
void blend(tbitmap& image, tcolor left, tcolor right, int slant) {
  tcanvas& c = image.Canvas();
  int w = image.Width(), h = image.Height();
  for (int x = -slant; x <= w; ++x) {
    const double tt = float(double(x + slant) / double(w + slant)), lt = 1.0 - tt;
    tcolor color = rgb(capchannel(getrvalue(right) * tt + getrvalue(left) * lt),
                       capchannel(getgvalue(right) * tt + getgvalue(left) * lt),
                       capchannel(getbvalue(right) * tt + getbvalue(left) * lt));
    setdrawcolor(c, color);
    c.MoveTo(x, 0);
    c.LineTo(x + slant, h);
  }
}

// Drawing writes opaque pixels: the mask's white must let the see-through byte pass the AND too.
void keepseethrough(tbitmap& mask) {
  const tpixelview& v = mask.View();
  if (v.bitcount != 32) return;
  for (int y = 0; y < v.height; ++y) {
    auto* p = reinterpret_cast<std::uint32_t*>(v.row(y));
    for (int x = 0; x < v.width; ++x)
      if (p[x]) p[x] |= seethroughpixel;
  }
}

void line(tcanvas& c, int x0, int y0, int x1, int y1) {
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
}

}  // namespace

void tgaugepanel::DrawBackground() {
  int w = Width(), h = Height();
  if (w < 3 || h < 3) return;
  FBackgroundImage->setSize(w, h);
  FCompositionImage->setSize(w, h);
  if (SurfaceMode) {
    fillflat(*FBackgroundImage, whitecolor);
    return;
  }
  tbitmap layer;
  layer.setSize(w, h);
  fillflat(layer, whitecolor);
  if (FInterlace) {
    tcanvas& c = layer.Canvas();
    setdrawcolor(c, interlacecolor);
    const int s = FPixelScale;
    for (int y = s; y <= h; y += 2 * s)
      for (int k = 0; k < s; ++k) line(c, 0, y + k, w, y + k);
  }
  tpanelhost* host = FTransparentBackground ? Host() : nullptr;
  if (host) {
    tbitmap* background = destroying_ ? nullptr : host->panelbackground();
    if (background)
      FBackgroundImage->Canvas().BitBlt(0, 0, w, h, background->Canvas(), Left(), Top(), SRCCOPY);
    if ((FTransparentBackgroundHalftone || FInterlace) && deepcolor())
      mixhalftone(*FBackgroundImage, layer, 0.5);
  } else if (deepcolor()) {
    shade(*FBackgroundImage, silvercolor, slant1 * FPixelScale);
  } else {
    fillflat(*FBackgroundImage, silvercolor);
  }
}

void tgaugepanel::BuildGaugeImage() {
  int w = Width(), h = Height();
  if (w < 3 || h < 3) return;
  FGaugeColorImage->setSize(w, h);
  FGaugeWorkImage->setSize(w, h);
  FGaugeMaskImage->setSize(w, h);
  FCompositionImage->setSize(w, h);
  if (deepcolor()) {
    if (FGaugeLeftColor == 0 && FGaugeRightColor == 0)
      shade(*FGaugeColorImage, FGaugeColor, slant1 * FPixelScale);
    else
      blend(*FGaugeColorImage, FGaugeLeftColor, FGaugeRightColor, slant1 * FPixelScale);
    if (!SurfaceMode && FTransparentForeground)
      mixhalftone(*FGaugeColorImage, *FBackgroundImage, 0.5);
  } else {
    bool keep = FGaugeColor == flatgaugecolor || FGaugeColor == 0x0000FF;
    fillflat(*FGaugeColorImage, keep ? FGaugeColor : flatgaugecolor);
  }
}

void tgaugepanel::ApplyMaxRules() {
  if (MaxAutoAdjust && FPosition > FMax) FMax = FPosition;
  if (MaxAutoFix && double(FMax) * 0.1 > double(FPosition)) FMax = FPosition;
}

void tgaugepanel::DrawGauge() {
  ApplyMaxRules();
  int w = Width(), h = Height();
  const int slant = slant1 * FPixelScale;
  int e = gaugeedge(FGaugeVisible, FMax, FPosition, w, slant);
  if (e == nogauge) return;
  const tpoint unfilled[4] = {{e - (slant - 1), 0}, {e + 1, h}, {w, h}, {w, 0}};

  // The work and mask images depend on the edge alone: most frames move it by no pixel.
  if (e != FGaugeEdge) {
    tcanvas& work = FGaugeWorkImage->Canvas();
    work.BitBlt(0, 0, w, h, FGaugeColorImage->Canvas(), 0, 0, SRCCOPY);
    setdrawcolor(work, clBlack);
    work.Polygon(unfilled, 4);

    tcanvas& mask = FGaugeMaskImage->Canvas();
    setdrawcolor(mask, clBlack);
    mask.Rectangle(0, 0, w, h);
    setdrawcolor(mask, whitecolor);
    mask.Polygon(unfilled, 4);
    tpanelhost* host = Host();
    if (host && host->panelseethrough()) keepseethrough(*FGaugeMaskImage);
    FGaugeEdge = e;
  }

  tcanvas& comp = FCompositionImage->Canvas();
  comp.BitBlt(0, 0, w, h, FGaugeMaskImage->Canvas(), 0, 0, SRCAND);
  comp.BitBlt(0, 0, w, h, FGaugeWorkImage->Canvas(), 0, 0, SRCPAINT);
}

namespace {
constexpr int valuemargin1 = 3;
// The value text keeps this far from the right edge, and from the left one as the title does
// (times the panel's scale).
constexpr int textinset1 = 3;
}  // namespace

std::string tgaugepanel::FittedValue(bool anew, int& width) {
  const int room = Width() - 2 * textinset1 * FPixelScale;
  int step = !anew && FValue.size() == FValueStepLength ? FValueStep : 0;
  std::string text = step == 0 ? FValue : ShorterValue(step);
  if (text.empty()) {
    step = 0;
    text = FValue;
  }
  width = gettextwidth(text, *FValueFont);
  // A figure cut at the left would read as a smaller one: the same figure in a bigger unit instead.
  for (std::string shorter; width > room && !(shorter = ShorterValue(step + 1)).empty();) {
    ++step;
    text = std::move(shorter);
    width = gettextwidth(text, *FValueFont);
  }
  FValueStep = step;
  FValueStepLength = FValue.size();
  return text;
}

// The look's fields beside the panel's state they come from, in one list for taking a look and
// for comparing one in place (an unchanged frame then copies nothing).
template <typename Part, typename Op>
bool tgaugepanel::VisitBase(Part& b, Op op) const {
  return op(b.width, Width()) && op(b.height, Height()) &&
         op(b.edge, gaugeedge(FGaugeVisible, FMax, FPosition, Width(), slant1 * FPixelScale)) &&
         op(b.title, FTitle) &&
         op(b.center, FCenter) && op(b.titlecolor, FBlinkSignal ? blinkcolor : FTitleColor) &&
         op(b.centercolor, FCenterColor) && op(b.titlevisible, FTitleVisible) &&
         op(b.centervisible, FCenterVisible) && op(b.beveling, FBeveling) && op(b.titlefont, *FTitleFont) &&
         op(b.centerfont, *FCenterFont);
}

template <typename Part, typename Op>
bool tgaugepanel::VisitValue(Part& v, Op op) const {
  return op(v.text, FValue) && op(v.color, FBlinkSignal ? blinkcolor : FValueColor) &&
         op(v.visible, FValueVisible) && op(v.font, *FValueFont);
}

void tgaugepanel::DrawBevel(tcanvas& comp) {
  const int w = Width(), h = Height();
  comp.Pen().setStyle(psSolid);
  // At scale s every line of the frame is s lines, stepping inward.
  for (int k = 0; k < FPixelScale; ++k) {
    const int o = k, i = FPixelScale + k;  // the first line's and the second line's row
    if (FBeveling == blsingle) {
      comp.Pen().setColor(darkedgecolor);
      line(comp, 0, o, w, o);
      line(comp, o, 0, o, h);
      comp.Pen().setColor(lightedgecolor);
      line(comp, w - 1 - o, 0, w - 1 - o, h);
      line(comp, 1, h - 1 - o, w - 1, h - 1 - o);
    } else if (FBeveling == bldouble) {
      comp.Pen().setColor(darkedgecolor);
      line(comp, 0, o, w, o);
      line(comp, 0, i, w, i);
      line(comp, o, 1, o, h);
      comp.Pen().setColor(lightedgecolor);
      line(comp, w - 1 - o, 1, w - 1 - o, h);
      line(comp, 1, h - 1 - o, w - 1, h - 1 - o);
    }
  }
}

void tgaugepanel::Paint() {
  if (FUpdateLock || !Visible() || loading()) return;
  int w = Width(), h = Height();
  if (w <= 2 || h <= 2) return;
  try {
    tpoint origin = ClientOrigin();
    if (!(origin == CachedOrigin) || CachedSize.x != w || CachedSize.y != h) {
      CachedOrigin = origin;
      CachedSize = {w, h};
      RebuildImages();
    }

    // The rules belong to every frame, composed or not (they are the same again in DrawGauge).
    ApplyMaxRules();
    const auto same = [](const auto& field, const auto& now) { return field == now; };
    // On the shared surface others draw too: there every frame is composed.
    const bool newbase = SurfaceMode || !FComposedLook || !VisitBase(FComposedLook->base, same);
    const bool newvalue = newbase || !VisitValue(FComposedLook->value, same);
    // What this panel last put on its parent's canvas is still there while the parent handed the
    // canvas to nobody else: then only what the panel changes now need be compared and copied.
    std::uint64_t serial = 0;
    twincontrol* parent = Parent();
    const bool known = !SurfaceMode && parent && parent->drawserial(serial);
    const bool intact = known && FShown && serial == FShownSerial;
    if (!newvalue && intact) return;
    tcanvas& comp = FCompositionImage->Canvas();
    const int s = FPixelScale;
    // One measurement in the steady state: a value as long as the last one tries its form first.
    int shownwidth = 0;
    const std::string shown =
        FittedValue(newbase || !(FComposedLook->value.font == *FValueFont), shownwidth);
    // The cell, and the descenders of a face that reach past it, end above the frame's bottom
    // edge (s rows at scale s): "p" and "y" stay whole.
    const int bottom = h - (FBeveling == blnone ? 0 : s) - FValueFont->DescentOverhang();
    const int valuey = bottom - gettextheight(shown, *FValueFont);  // the top of the value text's cell
    // Right-aligned 3 pixels from the edge.
    const int valuex = w - shownwidth - textinset1 * s;
    // The rows the value text may touch, now and as last drawn: a glyph can reach a row
    // above its cell.
    const int valuetop = shown.empty() || !FValueVisible ? h : std::max(0, valuey - valuemargin1 * s);
    // What this frame redraws of the composition: all of it, or the value text's part.
    trect band{0, 0, w, h};
    if (newbase) {
      // Background, fill, centre and title text, frame: the base of the value text.
      comp.BitBlt(0, 0, w, h, FBackgroundImage->Canvas(), 0, 0, SRCCOPY);
      DrawGauge();
      comp.Brush().setStyle(bsClear);
      if (!FCenter.empty() && FCenterVisible) {
        comp.Font().Assign(*FCenterFont);
        comp.Font().setColor(FCenterColor);
        int tw = gettextwidth(FCenter, *FCenterFont), th = gettextheight(FCenter, *FCenterFont);
        comp.TextOut((w - tw) / 2, (h - th) / 2, FCenter);
      }
      if (!FTitle.empty() && FTitleVisible) {
        comp.Font().Assign(*FTitleFont);
        comp.Font().setColor(FBlinkSignal ? blinkcolor : FTitleColor);
        comp.TextOut(3 * s, FBeveling == bldouble ? s : 0, FTitle);
      }
      DrawBevel(comp);
      if (!SurfaceMode) {
        FBaseImage->setSize(w, h);
        FBaseImage->Canvas().BitBlt(0, 0, w, h, comp, 0, 0, SRCCOPY);
      }
    } else if (newvalue) {
      // Above both value texts the composition is the kept rest already.
      band.top = std::min(valuetop, FValueTop);
      // Most new values are a figure whose last digits moved: only those glyphs' cells change.
      const tgaugelook::tvalue& was = FComposedLook->value;
      // Every field of the value's look but its text.
      const auto sameexcepttext = [&](const auto& field, const auto& now) {
        return static_cast<const void*>(&field) == &was.text || field == now;
      };
      if (VisitValue(was, sameexcepttext) && FValueVisible && !shown.empty() && !FDrawnValue.empty() &&
          valuetop == FValueTop && valuex == FValueLeft) {
        comp.Font().Assign(*FValueFont);
        if (std::optional<trect> cells = comp.TextChange(valuex, valuey, FDrawnValue, shown))
          band = intersectrect(*cells, band);
      }
      comp.BitBlt(band.left, band.top, band.width(), band.height(), FBaseImage->Canvas(), band.left, band.top,
                  SRCCOPY);
    }
    FValueTop = valuetop;
    FValueLeft = valuex;
    if (newvalue && !shown.empty() && FValueVisible) {
      comp.Brush().setStyle(bsClear);
      comp.Font().Assign(*FValueFont);
      comp.Font().setColor(FBlinkSignal ? blinkcolor : FValueColor);
      // Drawn whole but kept to the redrawn part, the text and frame come out there exactly as
      // in a whole composition, the neighbours' overhangs included.
      const bool part = band.width() < w || band.height() < h;
      if (part) comp.setClipRect(band);
      comp.TextOut(valuex, valuey, shown);
      // The frame lies over the text, as when the whole panel is drawn in one go.
      DrawBevel(comp);
      if (part) comp.ResetClipRect();
    }
    if (SurfaceMode) {
      FComposedLook.reset();
    } else if (newvalue) {
      const auto take = [](auto& field, const auto& now) {
        field = now;
        return true;
      };
      // The composed look follows in place: what is unchanged is not copied again.
      if (!FComposedLook) FComposedLook = std::make_shared<tgaugelook>();
      if (newbase) VisitBase(FComposedLook->base, take);
      VisitValue(FComposedLook->value, take);
      FDrawnValue = shown;
    }

    if (SurfaceMode) {
      tpanelhost* host = Host();
      if (tbitmapex* surface = host ? host->panelsurface() : nullptr) {
        tcanvasex target(*surface);
        target.BitBlt(Left(), Top(), w, h, comp, 0, 0, SRCCOPY);
      }
    } else if (tcanvas* target = Canvas()) {
      // Most frames of an easing or idle gauge look like the last one, or differ in the value
      // text alone: only the pixels that changed are written and put on screen.
      if (!intact) band = {0, 0, w, h};
      trect changed = band.empty() ? trect{}
                                   : target->CopyChanged(band.left, band.top, band.width(), band.height(), comp,
                                                         band.left, band.top);
      FShown = known;
      FShownSerial = serial;
      if (!changed.empty()) ShowPainted(changed);
    }
  } catch (const std::exception& e) {
    // A frame that cannot be drawn is skipped; the next one tries again.
    static bool reported = false;
    if (!reported) std::fprintf(stderr, "quellix: a gauge panel could not be drawn: %s\n", e.what());
    reported = true;
  }
}
