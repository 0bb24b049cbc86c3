// The see-through main window's base: a new snapshot after a move (five
// panels shown of thirteen, a 374 x 32 client area) and, in Tervo mode, the
// per-refresh copy of the surface into the shared block and a resize, which
// makes the block again.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gauge/gaugepanel.h"
#include "platform/fake/fakedesktop.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/fakewallpaper.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/display.h"
#include "platform/ui/wallpaper.h"
#include "surface/transparentprimaryform.h"
#include "util/texthelpers.h"

namespace {

class tstrip : public ttransparentprimaryform {
 public:
  explicit tstrip(bool tervo) : ttransparentprimaryform(nullptr) {
    setname("benchstrip");
    sharedname = "QuellixBench" + std::to_string(getpid());
    SetBounds(40, 76, 382, 40);
    for (int i = 0; i < 13; ++i) {
      auto* p = new tgaugepanel(this);
      p->setname("benchpanel" + std::to_string(i));
      p->setParent(this);
      p->SetBounds(4 + (i % 5) * 74, 1, 69, 30);
      p->setVisible(i < 5);
      p->SurfaceMode = tervo;
    }
    OnCreate = [this, tervo](tobject*) { tervomode = tervo; };
    AfterConstruction();
  }
  ~tstrip() override { BeforeDestruction(); }
};

struct tdoubles {
  tdoubles() {
    useheadlessforms();
    dir = std::filesystem::temp_directory_path() / ("quellix-bench-seethrough-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setprogrampath((dir / "quellix").string());
  }
  ~tdoubles() {
    setprogrampath("");
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  tmanualloop loop;
  tfakewindowsystem ws;
  tfakedesktop desk;
  tfakescreen screen;
  tfakewallpaper wallpaper;
};

void BM_RecaptureAfterMove(benchmark::State& state) {
  tdoubles doubles;
  tstrip f(false);
  f.Show();
  int x = 0;
  for (auto _ : state) {
    // A move recaptures: the desktop is read anew and every shown panel rebuilt.
    f.SetBounds(40 + (++x & 63), 76, f.Width(), f.Height());
  }
}
BENCHMARK(BM_RecaptureAfterMove)->Unit(benchmark::kMicrosecond);

void BM_SurfaceCopyPerRefresh(benchmark::State& state) {
  tdoubles doubles;
  tstrip f(true);
  for (auto _ : state) {
    f.copysurface();
    benchmark::DoNotOptimize(f.surfaceview);
  }
  state.SetBytesProcessed(state.iterations() * f.surfacesize);
}
BENCHMARK(BM_SurfaceCopyPerRefresh);

void BM_SurfaceResize(benchmark::State& state) {
  tdoubles doubles;
  tstrip f(true);
  int w = 0;
  for (auto _ : state) f.setWidth(382 + (++w & 1));
}
BENCHMARK(BM_SurfaceResize)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The desktop picture under a 374 x 32 client area read from the X server
// (DISPLAY), with the server's windows as they are: the cost of the first
// erase after a move.
void BM_DesktopPictureFromServer(benchmark::State& state) {
  if (!opendisplay()) {
    state.SkipWithError("needs DISPLAY");
    return;
  }
  std::vector<std::uint32_t> pixels(374 * 32);
  tpixelview v;
  v.bits = reinterpret_cast<std::uint8_t*>(pixels.data());
  v.width = 374;
  v.height = 32;
  v.stride = 374 * 4;
  for (auto _ : state) wallpaper().paint(44, 80, v);
}
BENCHMARK(BM_DesktopPictureFromServer)->Unit(benchmark::kMicrosecond);

}  // namespace
