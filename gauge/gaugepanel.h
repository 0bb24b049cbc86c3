// The gauge panel: the control every metric of the strip is shown in. A title
// at the top left, a value at the bottom right, an optional centred text, a
// frame, and a fill that grows from the left edge with a slanted border in
// proportion to Position / Max.
//
// Setters compare, store and repaint at once (Paint inside the setter), unless
// the panel is hidden or between BeginUpdate and EndUpdate. Monitor panels
// derive from it and override the hooks; they may write the F* fields
// directly where they must change a value without a repaint.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/graphiccontrol.h"
#include "platform/types.h"

class tbitmap;
class tcanvas;
class tfont;
class tprofiler;
class tpanelhost;

enum tbevelingtype { blnone, blsingle, bldouble };

class tgaugepanel : public tgraphiccontrol {
 public:
  explicit tgaugepanel(tcomponent* owner);
  // With Hibernation the settings are written to the profile; the profile is
  // saved in every case.
  ~tgaugepanel() override;
  // Writes the settings as the destructor does and saves the file now:
  // EFCreateError / EWriteError reach the caller (the store keeps its lines
  // and tries again when the panel goes).
  void saveprofile();

  // --- published properties ------------------------------------------------
  bool BlinkSignal() const { return FBlinkSignal; }
  void setBlinkSignal(bool v);
  tbevelingtype Beveling() const { return FBeveling; }
  void setBeveling(tbevelingtype v);
  const std::string& Title() const { return FTitle; }
  void setTitle(const std::string& v);
  tcolor TitleColor() const { return FTitleColor; }
  void setTitleColor(tcolor v);
  bool TitleVisible() const { return FTitleVisible; }
  void setTitleVisible(bool v);
  tfont& TitleFont() const { return *FTitleFont; }
  void setTitleFont(const tfont& v);
  const std::string& Center() const { return FCenter; }
  void setCenter(const std::string& v);
  tcolor CenterColor() const { return FCenterColor; }
  void setCenterColor(tcolor v);
  bool CenterVisible() const { return FCenterVisible; }
  void setCenterVisible(bool v);
  tfont& CenterFont() const { return *FCenterFont; }
  void setCenterFont(const tfont& v);
  const std::string& Value() const { return FValue; }
  void setValue(const std::string& v);
  tcolor ValueColor() const { return FValueColor; }
  void setValueColor(tcolor v);
  bool ValueVisible() const { return FValueVisible; }
  void setValueVisible(bool v);
  tfont& ValueFont() const { return *FValueFont; }
  void setValueFont(const tfont& v);
  std::int32_t GradatingBlightness() const { return FGradatingBlightness; }
  void setGradatingBlightness(std::int32_t v);
  bool Gradating() const { return FGradating; }
  void setGradating(bool v);
  bool TransparentBackground() const { return FTransparentBackground; }
  void setTransparentBackground(bool v);
  bool TransparentBackgroundHalftone() const { return FTransparentBackgroundHalftone; }
  void setTransparentBackgroundHalftone(bool v);
  bool Interlace() const { return FInterlace; }
  void setInterlace(bool v);
  bool TransparentForeground() const { return FTransparentForeground; }
  void setTransparentForeground(bool v);
  std::int32_t Position() const { return FPosition; }
  void setPosition(std::int32_t v);
  std::int32_t Max() const { return FMax; }
  void setMax(std::int32_t v);
  tcolor GaugeColor() const { return FGaugeColor; }
  void setGaugeColor(tcolor v);
  tcolor GaugeLeftColor() const { return FGaugeLeftColor; }
  void setGaugeLeftColor(tcolor v);
  tcolor GaugeRightColor() const { return FGaugeRightColor; }
  void setGaugeRightColor(tcolor v);
  bool GaugeVisible() const { return FGaugeVisible; }
  void setGaugeVisible(bool v);

  // Plain fields. Hibernation: read the settings from the profile when
  // loaded and write them back when destroyed.
  bool Hibernation = false;
  // Max follows the highest Position seen ...
  bool MaxAutoAdjust = false;
  // ... and drops to Position once Position falls below a tenth of it.
  bool MaxAutoFix = false;
  // Draw into the owner's shared surface (Tervo mode) instead of the canvas.
  bool SurfaceMode = false;
  // Drawn for a screen of many dots per inch: margins, slant, frame and fonts this many
  // times their size (the fonts' stored sizes keep their meaning).
  int PixelScale() const { return FPixelScale; }
  void setPixelScale(int scale);

  // --- operations ----------------------------------------------------------
  // Setters store without repainting until EndUpdate, which paints once.
  void BeginUpdate();
  void EndUpdate();
  void RebuildAndPaint();
  bool UpdateLock() const { return FUpdateLock; }
  bool LoadCompleted() const { return FLoadCompleted; }

  // Composes the panel and puts it on the parent's canvas (or the surface).
  void Paint() override;

  // Hooks, in slot order.
  virtual void DrawBackground();
  virtual void DrawGauge();
  // The five colours placed on the main window, through their setters.
  virtual void RestoreDefaultColors();
  virtual void RebuildImages();
  // Refresh-timer entry: reads the source (monitor panels) and paints.
  virtual void UpdateReading();
  virtual void StartSource() {}
  virtual void StopSource() {}
  // The value's figure in the next bigger unit (step 1, 2, ...), drawn instead of Value where
  // that does not fit the panel; empty where there is none.
  virtual std::string ShorterValue(int) const { return {}; }

  // Colours chosen through the setters, and those placed before loading.
  tcolor ChosenTitleColor() const { return FChosenTitleColor; }
  tcolor ChosenValueColor() const { return FChosenValueColor; }
  tcolor ChosenGaugeColor() const { return FChosenGaugeColor; }
  tcolor ChosenGaugeLeftColor() const { return FChosenGaugeLeftColor; }
  tcolor ChosenGaugeRightColor() const { return FChosenGaugeRightColor; }
  tcolor DefaultTitleColor() const { return FDefaultTitleColor; }
  tcolor DefaultValueColor() const { return FDefaultValueColor; }
  tcolor DefaultGaugeColor() const { return FDefaultGaugeColor; }
  tcolor DefaultGaugeLeftColor() const { return FDefaultGaugeLeftColor; }
  tcolor DefaultGaugeRightColor() const { return FDefaultGaugeRightColor; }

  // The off-screen images (empty until built, and while hidden).
  tbitmap& BackgroundImage() const { return *FBackgroundImage; }
  tbitmap& CompositionImage() const { return *FCompositionImage; }
  tbitmap& GaugeColorImage() const { return *FGaugeColorImage; }
  tbitmap& GaugeWorkImage() const { return *FGaugeWorkImage; }
  tbitmap& GaugeMaskImage() const { return *FGaugeMaskImage; }
  tprofiler* Profile() const { return FProfile.get(); }
  // The transparent window owning this panel, or nullptr.
  tpanelhost* Host() const;

 protected:
  void Loaded() override;
  void VisibleChanged() override;
  // The settings a subclass keeps in the profile beside the panel's own,
  // written before them; a subclass's destructor writes them too.
  virtual void writeownsettings() {}
  // Second half of RebuildImages: the gauge colouring.
  void BuildGaugeImage();
  // Paint unless locked or hidden: the end of every setter.
  void Changed();
  // Changed after RebuildImages: image-affecting setters.
  void ImagesChanged();

  std::unique_ptr<tprofiler> FProfile;
  tpoint CachedOrigin{};
  tpoint CachedSize{};  // x = Width, y = Height
  bool FUpdateLock = false;
  bool FLoadCompleted = false;

  bool FBlinkSignal = false;
  tbevelingtype FBeveling = bldouble;
  std::string FTitle;
  tcolor FTitleColor = clBlack;
  bool FTitleVisible = true;
  std::unique_ptr<tfont> FTitleFont;
  std::string FCenter;
  tcolor FCenterColor = clBlack;
  bool FCenterVisible = true;
  std::unique_ptr<tfont> FCenterFont;
  std::string FValue;
  tcolor FValueColor = clBlack;
  bool FValueVisible = true;
  std::unique_ptr<tfont> FValueFont;
  std::int32_t FGradatingBlightness = 12;
  bool FGradating = true;
  bool FTransparentBackground = true;
  bool FTransparentBackgroundHalftone = true;
  bool FInterlace = false;
  bool FTransparentForeground = true;
  std::int32_t FPosition = 0;
  std::int32_t FMax = 0;
  tcolor FGaugeColor = 0xFFCCAA;
  tcolor FGaugeLeftColor = 0;
  tcolor FGaugeRightColor = 0;
  bool FGaugeVisible = true;

  std::unique_ptr<tbitmap> FBackgroundImage, FCompositionImage;
  tcolor FChosenTitleColor = clBlack, FChosenValueColor = clBlack, FChosenGaugeColor = 0xFFCCAA,
         FChosenGaugeLeftColor = 0, FChosenGaugeRightColor = 0;
  tcolor FDefaultTitleColor = clBlack, FDefaultValueColor = clBlack, FDefaultGaugeColor = 0xFFCCAA,
         FDefaultGaugeLeftColor = 0, FDefaultGaugeRightColor = 0;
  std::unique_ptr<tbitmap> FGaugeWorkImage, FGaugeMaskImage, FGaugeColorImage;

 private:
  void readprofile();
  void writeprofile();
  bool destroying_ = false;
  int FPixelScale = 1;
  // The gauge edge the work and mask images were drawn for; none after a rebuild.
  int FGaugeEdge = noedge;
  static constexpr int noedge = -1000001;
  // What the composition image shows (none after a rebuild).
  std::shared_ptr<struct tgaugelook> FComposedLook;
  // The composition without its value text, for frames where only that changed.
  std::unique_ptr<tbitmap> FBaseImage;
  // The highest row the value text of the composition may have touched.
  int FValueTop = 0;
  // Where the composition's value text starts (its font and width stand while its look does).
  int FValueLeft = 0;
  // The value text the composition shows (Value, or a shorter form of it), and the step of that
  // form; a value of the same length tries that step first, so that a frame measures one text.
  std::string FDrawnValue;
  int FValueStep = 0;
  std::size_t FValueStepLength = 0;
  // The text to draw for Value within the panel's width, and its width.
  std::string FittedValue(bool anew, int& width);
  // The composition stands on the parent's canvas, as of the parent's draw serial.
  bool FShown = false;
  std::uint64_t FShownSerial = 0;
  // Applies op to each field of a look's part beside the panel state it shows, while op holds.
  template <typename Part, typename Op>
  bool VisitBase(Part& base, Op op) const;
  template <typename Part, typename Op>
  bool VisitValue(Part& value, Op op) const;
  void DrawBevel(tcanvas& comp);
  // MaxAutoAdjust and MaxAutoFix applied to FMax.
  void ApplyMaxRules();
};
