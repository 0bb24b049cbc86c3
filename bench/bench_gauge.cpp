// Cost of a gauge panel frame: one Paint of a 69 x 30 panel with title, value
// and fill, its image rebuild, the text-extent helpers, and each step of the
// frame on its own (the shares of one Paint).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "gauge/displayhelpers.h"
#include "gauge/gaugepanel.h"
#include "gauge/panelhost.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/headlesswindow.h"
#include "platform/graphics/font.h"
#include "platform/ui/form.h"
#include "surface/bitmapex.h"
#include "util/texthelpers.h"

namespace {

// Serves as both the window and the panel's host. The surface stays null except in
// BM_PaintIntoSurface, which creates one before switching the panel to it.
class thostform : public tform, public tpanelhost {
 public:
  explicit thostform(tcomponent* owner) : tform(owner) {}
  tbitmap* panelbackground() override { return &background; }
  tbitmapex* panelsurface() override { return surface.get(); }
  tbitmap background;
  std::unique_ptr<tbitmapex> surface;
};

// The using-declarations take over the base constructors and make DrawGauge public here, so that
// BM_Step2_DrawGauge can time it alone.
class tbenchpanel : public tgaugepanel {
 public:
  using tgaugepanel::tgaugepanel;
  using tgaugepanel::DrawGauge;
};

// A strip window with one CPU-style panel on it, as the main window places them.
struct tscene {
  // The headless setting and the program path come before the form is made. The process id in the
  // folder name keeps concurrent runs apart.
  explicit tscene(bool transparent) {
    useheadlessforms();
    folder = std::filesystem::temp_directory_path() / ("quellix-bench-" + std::to_string(getpid()));
    setprogrampath((folder / "quellix").string());
    form = std::make_unique<thostform>(nullptr);
    form->SetBounds(100, 100, 400, 40);
    form->AfterConstruction();
    form->background.setSize(400, 40);
    form->background.Canvas().Brush().setColor(0x6B8E23);
    form->background.Canvas().FillRect({0, 0, 400, 40});
    form->Show();
    // The form is passed as the owner and tscene keeps a plain pointer it never deletes, so panel
    // must not be used once the form is gone.
    panel = new tbenchpanel(form.get());
    panel->setname("benchpanel");
    panel->setParent(form.get());
    // The step benchmarks below repeat 69 and 30 as literals; change them together with this size.
    panel->SetBounds(4, 4, 69, 30);
    panel->setTransparentBackground(transparent);
    panel->setTitle("CPU Load");
    panel->setTitleColor(0x800000);
    panel->setValue("63%");
    panel->setGaugeLeftColor(0xFFCCAA);
    panel->setGaugeRightColor(0x0000FF);
    panel->setMax(100);
    panel->setPosition(63);
    panel->endloading();
    // One paint before any timing, so work done only on the first frame stays out of the results.
    panel->Paint();
  }
  // The form is reset by hand because members die only after this body has run: it has to go while
  // the program path and folder still stand. remove_all accepts a folder that was never created.
  ~tscene() {
    form.reset();
    setprogrampath("");
    std::filesystem::remove_all(folder);
  }
  // Declared before the form, so the screen exists first and is destroyed last.
  tfakescreen screen;
  std::filesystem::path folder;
  std::unique_ptr<thostform> form;
  tbenchpanel* panel = nullptr;
};

void BM_Paint(benchmark::State& state) {
  tscene s(state.range(0) != 0);
  for (auto _ : state) s.panel->Paint();
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(1)->ArgName("transparent");

// The frame of an easing figure: the value text's last digit moves, the rest stays.
void BM_PaintValueStep(benchmark::State& state) {
  tscene s(state.range(0) != 0);
  bool odd = false;
  for (auto _ : state) {
    // The first pass sets 64%, the next 63%, and so on. As the scene starts at 63%, every pass
    // paints a text different from the one before, while the gauge position stays put.
    s.panel->setValue((odd = !odd) ? "64%" : "63%");
    s.panel->Paint();
  }
}
BENCHMARK(BM_PaintValueStep)->Arg(0)->Arg(1)->ArgName("transparent");

// Tervo mode: the picture goes into the shared surface through a tcanvasex.
void BM_PaintIntoSurface(benchmark::State& state) {
  tscene s(false);
  s.form->surface = std::make_unique<tbitmapex>();
  s.form->surface->SetBitCount(24);
  s.form->surface->SetWidth(400);
  s.form->surface->SetHeight(40);
  s.panel->SurfaceMode = true;
  // The scene was built and painted in the ordinary mode, so the images are made again for the
  // surface before timing starts.
  s.panel->RebuildImages();
  for (auto _ : state) s.panel->Paint();
}
BENCHMARK(BM_PaintIntoSurface);

void BM_RebuildImages(benchmark::State& state) {
  tscene s(state.range(0) != 0);
  for (auto _ : state) s.panel->RebuildImages();
}
BENCHMARK(BM_RebuildImages)->Arg(0)->Arg(1)->ArgName("transparent");

void BM_gettextwidth(benchmark::State& state) {
  tfont f;
  f.setName("Arial");
  f.setSize(8);
  for (auto _ : state) benchmark::DoNotOptimize(gettextwidth("63%", f));
}
BENCHMARK(BM_gettextwidth);

void BM_gettextheight(benchmark::State& state) {
  tfont f;
  f.setName("Arial");
  f.setSize(8);
  for (auto _ : state) benchmark::DoNotOptimize(gettextheight("63%", f));
}
BENCHMARK(BM_gettextheight);

// --- the steps of one Paint, each alone --------------------------------------

void BM_Step1_BackgroundCopy(benchmark::State& state) {
  tscene s(false);
  // The scene's constructor has already painted, and this reference is taken once for all passes;
  // nothing in the loop may rebuild the panel's images.
  tcanvas& comp = s.panel->CompositionImage().Canvas();
  for (auto _ : state) comp.BitBlt(0, 0, 69, 30, s.panel->BackgroundImage().Canvas(), 0, 0, SRCCOPY);
}
BENCHMARK(BM_Step1_BackgroundCopy);

void BM_Step2_DrawGauge(benchmark::State& state) {
  tscene s(false);
  for (auto _ : state) s.panel->DrawGauge();
}
BENCHMARK(BM_Step2_DrawGauge);

void BM_Step3_TitleText(benchmark::State& state) {
  tscene s(false);
  tcanvas& comp = s.panel->CompositionImage().Canvas();
  // A clear brush draws the glyphs without filling the box behind them. Nothing in the loop
  // changes the brush, so setting it once is enough.
  comp.Brush().setStyle(bsClear);
  for (auto _ : state) {
    comp.Font().Assign(s.panel->TitleFont());
    // Set after Assign, so this colour holds whatever colour the title font brings along.
    comp.Font().setColor(0x800000);
    comp.TextOut(3, 1, "CPU Load");
  }
}
BENCHMARK(BM_Step3_TitleText);

void BM_Step4_ValueText(benchmark::State& state) {
  tscene s(false);
  tcanvas& comp = s.panel->CompositionImage().Canvas();
  comp.Brush().setStyle(bsClear);
  const tfont& f = s.panel->ValueFont();
  for (auto _ : state) {
    comp.Font().Assign(f);
    comp.Font().setColor(0);
    // A text 20 wide starts at 69 - 20 - 3 = 46 and ends before column 66. Both helper calls are
    // timed, so this step includes the costs that BM_gettextwidth and BM_gettextheight show
    // separately.
    comp.TextOut(69 - gettextwidth("63%", f) - 3, 30 - gettextheight("63%", f) + 1, "63%");
  }
}
BENCHMARK(BM_Step4_ValueText);

void BM_Step5_Frame(benchmark::State& state) {
  tscene s(false);
  tcanvas& c = s.panel->CompositionImage().Canvas();
  // End coordinates lie one past the last pixel, 69 and 30 on a 69 x 30 image, as suits a LineTo
  // that leaves out its end point.
  auto line = [&](int x0, int y0, int x1, int y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
  };
  for (auto _ : state) {
    c.Pen().setColor(0x808080);
    line(0, 0, 69, 0);
    line(0, 1, 69, 1);
    line(0, 1, 0, 30);
    c.Pen().setColor(0xEFEFEF);
    // Drawn after the grey lines, so the shared pixel at (68, 1) ends up light. The bottom line
    // starts at column 1 and leaves the grey corner at (0, 29) alone.
    line(68, 1, 68, 30);
    line(1, 29, 68, 29);
  }
}
BENCHMARK(BM_Step5_Frame);

void BM_Step6_Output(benchmark::State& state) {
  tscene s(false);
  for (auto _ : state) {
    tcanvas* target = s.panel->Canvas();
    target->BitBlt(0, 0, 69, 30, s.panel->CompositionImage().Canvas(), 0, 0, SRCCOPY);
    // The copy above uses the panel's own coordinates from (0, 0); ShowRect gets the panel's
    // bounds, which place it at (4, 4) in the form.
    s.form->ShowRect(s.panel->BoundsRect());
  }
}
BENCHMARK(BM_Step6_Output);

}  // namespace
