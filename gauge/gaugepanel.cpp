/*
 * Keeps the state of a gauge panel and decides when its pictures are built and painted. A setter
 * stores its value and ends in Changed, which paints, or in ImagesChanged, which rebuilds the
 * off-screen bitmaps first; while the panel is loading, both leave that work to Loaded. Loaded
 * opens the profile, remembers the placed colours as defaults, reads saved settings under
 * Hibernation and builds the bitmaps. The destructor and saveprofile write settings back through
 * the same FProfile, which is null before Loaded. FUpdateLock holds back the painting in Changed
 * while several values are set.
 */
#include "gauge/gaugepanel.h"

#include <algorithm>

#include "gauge/displayhelpers.h"
#include "gauge/panelhost.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "util/profiler.h"

namespace {

std::unique_ptr<tfont> makefont(const char* name, int points) {
  auto f = std::make_unique<tfont>();
  f->setName(name);
  f->setSize(points);
  return f;
}

// Font names are stored in at most 255 bytes, cut at a character boundary.
std::string fontnamelimit(const std::string& name) {
  if (name.size() <= 255) return name;
  // name[n] is the first byte dropped, so the loop steps back while that byte continues a UTF-8
  // character. With a three-byte character at 254 to 256, n goes from 255 to 254 and the whole
  // character is left out.
  std::size_t n = 255;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

// Font sizes as the font dialog offers them (1 to 999 points; a negative size is a cell height):
// a hand-edited size of 2^31 would wrap in the conversion to pixels.
std::int32_t fontsizelimit(std::int32_t size) { return std::clamp(size, -999, 999); }

}  // namespace

// Fonts and bitmaps exist from here on, so the accessors can dereference them at any time; the
// bitmaps stay empty until a rebuild.
tgaugepanel::tgaugepanel(tcomponent* owner)
    : tgraphiccontrol(owner),
      FTitleFont(makefont("Arial", 8)),
      FCenterFont(makefont("ＭＳ Ｐゴシック", 9)),
      FValueFont(makefont("Arial", 8)),
      FBackgroundImage(std::make_unique<tbitmap>()),
      FCompositionImage(std::make_unique<tbitmap>()),
      FGaugeWorkImage(std::make_unique<tbitmap>()),
      FGaugeMaskImage(std::make_unique<tbitmap>()),
      FGaugeColorImage(std::make_unique<tbitmap>()),
      FBaseImage(std::make_unique<tbitmap>()) {
  SetBounds(Left(), Top(), 73, 30);
}

// A virtual call from here would no longer reach a subclass, so only the panel's own settings are
// written; a subclass writes its extra ones in its own destructor.
tgaugepanel::~tgaugepanel() {
  destroying_ = true;
  if (Hibernation && FProfile) writeprofile();
  // Freeing the store saves its file, written to or not.
  FProfile.reset();
}

// Does nothing before Loaded has made the store. The subclass's settings are written even without
// Hibernation, the panel's own only with it.
void tgaugepanel::saveprofile() {
  if (!FProfile) return;
  writeownsettings();
  if (Hibernation) writeprofile();
  FProfile->save();
}

// --- setters -----------------------------------------------------------------

void tgaugepanel::Changed() {
  // Values placed before the end of loading only store: Loaded paints once.
  if (Visible() && !FUpdateLock && !loading()) Paint();
}

void tgaugepanel::ImagesChanged() {
  // Before the end of loading the images are not built yet: Loaded builds them once.
  if (!loading()) RebuildImages();
  // The update lock stops only this paint: an image setter between BeginUpdate and EndUpdate has
  // already rebuilt the bitmaps by now.
  Changed();
}

#define QX_SETTER(name, type, field)   \
  void tgaugepanel::set##name(type v) { \
    if (field == v) return;            \
    field = v;                         \
    Changed();                         \
  }
#define QX_IMAGESETTER(name, type, field) \
  void tgaugepanel::set##name(type v) {    \
    if (field == v) return;               \
    field = v;                            \
    ImagesChanged();                      \
  }
// The chosen colour is stored before the comparison because a subclass may have written the shown
// field directly. If the field already holds red, setting red repaints nothing but still records
// red as the choice.
#define QX_COLORSETTER(name, field, chosen) \
  void tgaugepanel::set##name(tcolor v) {    \
    chosen = v;                             \
    if (field == v) return;                 \
    field = v;                              \
    Changed();                              \
  }
#define QX_IMAGECOLORSETTER(name, field, chosen) \
  void tgaugepanel::set##name(tcolor v) {         \
    chosen = v;                                  \
    if (field == v) return;                      \
    field = v;                                   \
    ImagesChanged();                             \
  }

// The macro picked for a property sets its cost: those that go into the built bitmaps need the
// IMAGE forms, while texts, Position and Max are only painted again.
QX_SETTER(BlinkSignal, bool, FBlinkSignal)
QX_SETTER(Beveling, tbevelingtype, FBeveling)
QX_SETTER(Title, const std::string&, FTitle)
QX_COLORSETTER(TitleColor, FTitleColor, FChosenTitleColor)
QX_SETTER(TitleVisible, bool, FTitleVisible)
QX_SETTER(Center, const std::string&, FCenter)
QX_SETTER(CenterColor, tcolor, FCenterColor)
QX_SETTER(CenterVisible, bool, FCenterVisible)
QX_SETTER(Value, const std::string&, FValue)
QX_COLORSETTER(ValueColor, FValueColor, FChosenValueColor)
QX_SETTER(ValueVisible, bool, FValueVisible)
QX_IMAGESETTER(GradatingBlightness, std::int32_t, FGradatingBlightness)
QX_SETTER(Gradating, bool, FGradating)
QX_IMAGESETTER(TransparentBackground, bool, FTransparentBackground)
QX_IMAGESETTER(TransparentBackgroundHalftone, bool, FTransparentBackgroundHalftone)
QX_IMAGESETTER(Interlace, bool, FInterlace)
QX_IMAGESETTER(TransparentForeground, bool, FTransparentForeground)
QX_SETTER(Position, std::int32_t, FPosition)
QX_SETTER(Max, std::int32_t, FMax)
QX_IMAGECOLORSETTER(GaugeColor, FGaugeColor, FChosenGaugeColor)
QX_IMAGECOLORSETTER(GaugeLeftColor, FGaugeLeftColor, FChosenGaugeLeftColor)
QX_IMAGECOLORSETTER(GaugeRightColor, FGaugeRightColor, FChosenGaugeRightColor)
QX_SETTER(GaugeVisible, bool, FGaugeVisible)

#undef QX_SETTER
#undef QX_IMAGESETTER
#undef QX_COLORSETTER
#undef QX_IMAGECOLORSETTER

// The fonts are compared as objects: handing a panel its own font changes nothing. A font
// handed over takes the panel's scale: a font dialog's knows only the size.
void tgaugepanel::setTitleFont(const tfont& v) {
  if (&v == FTitleFont.get()) return;
  FTitleFont->Assign(v);
  FTitleFont->setScale(FPixelScale);
  Changed();
}

void tgaugepanel::setCenterFont(const tfont& v) {
  if (&v == FCenterFont.get()) return;
  FCenterFont->Assign(v);
  FCenterFont->setScale(FPixelScale);
  Changed();
}

void tgaugepanel::setValueFont(const tfont& v) {
  if (&v == FValueFont.get()) return;
  FValueFont->Assign(v);
  FValueFont->setScale(FPixelScale);
  Changed();
}

void tgaugepanel::setPixelScale(int scale) {
  // A scale of 0 or less counts as 1, so that margins and fonts never shrink to nothing.
  scale = std::max(1, scale);
  if (scale == FPixelScale) return;
  FPixelScale = scale;
  // The fonts must have the new scale before ImagesChanged, whose paint draws the texts with them.
  for (tfont* f : {FTitleFont.get(), FCenterFont.get(), FValueFont.get()}) f->setScale(scale);
  ImagesChanged();
}

// --- operations ----------------------------------------------------------------

void tgaugepanel::BeginUpdate() { FUpdateLock = true; }

// The lock is a flag, not a counter, so pairs do not nest: an inner EndUpdate also releases the
// outer lock. The paint comes even if no value changed.
void tgaugepanel::EndUpdate() {
  FUpdateLock = false;
  Paint();
}

void tgaugepanel::RebuildAndPaint() {
  RebuildImages();
  Paint();
}

void tgaugepanel::UpdateReading() { Paint(); }

tpanelhost* tgaugepanel::Host() const { return dynamic_cast<tpanelhost*>(owner()); }

// Going through the setters also resets the chosen colours, so the next writeprofile saves the
// defaults. The lock reduces five possible paints to one, which EndUpdate makes.
void tgaugepanel::RestoreDefaultColors() {
  BeginUpdate();
  setTitleColor(FDefaultTitleColor);
  setValueColor(FDefaultValueColor);
  setGaugeColor(FDefaultGaugeColor);
  setGaugeLeftColor(FDefaultGaugeLeftColor);
  setGaugeRightColor(FDefaultGaugeRightColor);
  EndUpdate();
}

void tgaugepanel::RebuildImages() {
  // An empty bitmap gives its pixel memory back: hidden panels hold none.
  for (tbitmap* b : {FBackgroundImage.get(), FCompositionImage.get(), FGaugeColorImage.get(),
                     FGaugeWorkImage.get(), FGaugeMaskImage.get(), FBaseImage.get()})
    b->setSize(0, 0);
  // These records describe the bitmaps just emptied; left standing, they would claim that gauge
  // edge, composition and canvas are still up to date.
  FGaugeEdge = noedge;
  FComposedLook.reset();
  FShown = false;
  if (!Visible()) return;
  // Built for this place and size: the next paint need not build them again.
  CachedOrigin = ClientOrigin();
  CachedSize = {Width(), Height()};
  DrawBackground();
  BuildGaugeImage();
}

// Hiding empties the bitmaps, and showing builds them again before the inherited step paints from
// them.
void tgaugepanel::VisibleChanged() {
  if (loading()) return;
  RebuildImages();
  // Then the control's own step, which paints the panel that appeared.
  tgraphiccontrol::VisibleChanged();
}

void tgaugepanel::Loaded() {
  tgraphiccontrol::Loaded();
  // A placed Max is dropped here: the scale starts at 1 and grows with the readings.
  if (MaxAutoAdjust) setMax(1);
  // The store is named after the panel, "profile_cpu" for one called cpu, so the name must be set
  // before loading ends and differ between panels.
  FProfile = std::make_unique<tprofiler>("profile_" + name());
  // The defaults must be taken before readprofile, whose setters overwrite the chosen colours.
  // With black placed and red saved, the panel shows red and RestoreDefaultColors returns to
  // black.
  FDefaultTitleColor = FChosenTitleColor;
  FDefaultValueColor = FChosenValueColor;
  FDefaultGaugeColor = FChosenGaugeColor;
  FDefaultGaugeLeftColor = FChosenGaugeLeftColor;
  FDefaultGaugeRightColor = FChosenGaugeRightColor;
  if (Hibernation) {
    BeginUpdate();
    readprofile();
    EndUpdate();
  }
  RebuildImages();
  // RebuildImages returns before caching place and size when the panel is hidden, so they are
  // stored here for both cases.
  CachedOrigin = ClientOrigin();
  CachedSize = {Width(), Height()};
  FLoadCompleted = true;
}

// Needs FProfile and an update lock held by the caller. Most keys fall back to the present value,
// so an empty store leaves those settings as placed; interlace, gradating and gaugevisible fall
// back to fixed values instead.
void tgaugepanel::readprofile() {
  tprofiler& p = *FProfile;
  setInterlace(p.readbool("interlace", false));
  setTransparentBackgroundHalftone(
      p.readbool("transparentbackgroundhalftone", FTransparentBackgroundHalftone));
  setTransparentBackground(p.readbool("transparentbackground", FTransparentBackground));
  setGradating(p.readbool("gradating", true));
  setGradatingBlightness(p.readinteger("gradatingblightness", FGradatingBlightness));
  setTitleVisible(p.readbool("titlevisible", FTitleVisible));
  setVisible(p.readbool("visible", Visible()));
  setTitleColor(tcolor(p.readinteger("titlecolor", std::int32_t(FTitleColor))));
  // The font is changed in place, without a setter and so without a repaint; the caller's
  // EndUpdate shows the result. A size of 5000 in the file becomes 999.
  FTitleFont->setName(fontnamelimit(p.readstring("titlefontname", FTitleFont->Name())));
  FTitleFont->setSize(fontsizelimit(p.readinteger("titlefontsize", FTitleFont->Size())));
  FTitleFont->setStyle(
      integertostyle(p.readinteger("titlefontstyle", styletointeger(FTitleFont->Style()))));
  setValueColor(tcolor(p.readinteger("valuecolor", std::int32_t(FValueColor))));
  FValueFont->setName(fontnamelimit(p.readstring("valuefontname", FValueFont->Name())));
  FValueFont->setSize(fontsizelimit(p.readinteger("valuefontsize", FValueFont->Size())));
  FValueFont->setStyle(
      integertostyle(p.readinteger("valuefontstyle", styletointeger(FValueFont->Style()))));
  setGaugeVisible(p.readbool("gaugevisible", true));
  setGaugeColor(tcolor(p.readinteger("gaugecolor", std::int32_t(FGaugeColor))));
  setGaugeLeftColor(tcolor(p.readinteger("gaugeleftcolor", std::int32_t(FGaugeLeftColor))));
  setGaugeRightColor(tcolor(p.readinteger("gaugerightcolor", std::int32_t(FGaugeRightColor))));
  setTransparentForeground(p.readbool("transparentforeground", FTransparentForeground));
}

// Fills the store only; the file is written by save or when the store is freed. Keys must match
// those in readprofile, and callers check FProfile first.
void tgaugepanel::writeprofile() {
  tprofiler& p = *FProfile;
  p.writebool("interlace", FInterlace);
  p.writebool("transparentbackgroundhalftone", FTransparentBackgroundHalftone);
  p.writebool("transparentbackground", FTransparentBackground);
  p.writeinteger("gradatingblightness", FGradatingBlightness);
  p.writebool("gradating", FGradating);
  p.writebool("titlevisible", FTitleVisible);
  p.writebool("visible", Visible());
  // The chosen colour is saved, not the shown one, so a colour a subclass put straight into
  // FTitleColor does not become a setting.
  p.writeinteger("titlecolor", std::int32_t(FChosenTitleColor));
  p.writestring("titlefontname", fontnamelimit(FTitleFont->Name()));
  p.writeinteger("titlefontsize", FTitleFont->Size());
  p.writeinteger("titlefontstyle", styletointeger(FTitleFont->Style()));
  p.writeinteger("valuecolor", std::int32_t(FChosenValueColor));
  p.writestring("valuefontname", fontnamelimit(FValueFont->Name()));
  p.writeinteger("valuefontsize", FValueFont->Size());
  p.writeinteger("valuefontstyle", styletointeger(FValueFont->Style()));
  p.writebool("gaugevisible", FGaugeVisible);
  p.writebool("transparentforeground", FTransparentForeground);
  p.writeinteger("gaugecolor", std::int32_t(FGaugeColor));
  p.writeinteger("gaugeleftcolor", std::int32_t(FGaugeLeftColor));
  p.writeinteger("gaugerightcolor", std::int32_t(FGaugeRightColor));
}
