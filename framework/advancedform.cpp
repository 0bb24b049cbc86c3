#include "framework/advancedform.h"

#include <algorithm>
#include <climits>

#include "gauge/displayhelpers.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "util/familyblock.h"
#include "util/systemhelpers.h"

namespace {
constexpr int mintracksize = 16;
// No monitor lies this far: a stored coordinate beyond it is held here, so that no sum of
// place and size overflows, and the window then goes onto a monitor as from any other place
// off the screen.
constexpr int farthest = 1 << 20;

// The window whose handlers the application's events hold: the last one made that set them.
tadvancedform* eventsowner = nullptr;

std::string componentname(tobject* sender) {
  if (auto* c = dynamic_cast<tcomponent*>(sender)) return c->name();
  return {};
}
}  // namespace

tadvancedform::tadvancedform(tcomponent* owner) : tform(owner) {
  application()->OnActivate = [this](tobject*) { ApplicationActivated(); };
  application()->OnDeactivate = [this](tobject*) { ApplicationDeactivated(); };
  application()->OnException = [this](tobject* sender, const std::exception& e) { reportexception(sender, e); };
  eventsowner = this;
  labelheight = 12;
  framewidth = SM_CXFRAME - 1;
  frameheight = SM_CYFRAME - 1;
  SetTervoSurfaceWnd(readtervosurfacehandle());
  setMinSize(mintracksize, mintracksize);
}

tadvancedform::~tadvancedform() {
  BeforeDestruction();
  profile.reset();
  hwndview = nullptr;
  hwndmapping.reset();
}

void tadvancedform::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  if (desktopsubscription_) desktop().unsubscribe(desktopsubscription_);
  desktopsubscription_ = 0;
  guardedcall(this, [this] {
    try {
      SaveProfile();
    } catch (const EFCreateError&) {
      // No box while the program ends: the store tries once more as it is
      // released and puts one line on standard error if that fails too.
    } catch (const EWriteError&) {
    }
  });
  // Another window may have taken the events since; only ours are cleared.
  if (eventsowner != this) return;
  eventsowner = nullptr;
  application()->OnException = nullptr;
  application()->OnActivate = nullptr;
  application()->OnDeactivate = nullptr;
}

void tadvancedform::SetTervoSurfaceWnd(std::int64_t wnd) {
  tervosurfacewnd = wnd;
  labeltabvisible = wnd == -1;
}

void tadvancedform::Loaded() {
  tform::Loaded();
  publishhandle();
  try {
    profile = std::make_unique<tprofiler>("profile_" + name());
  } catch (const EProfileUnreadable&) {
    // A settings file that exists but cannot be read ends the start (the
    // program says why): running on defaults would overwrite it at the end.
    throw;
  } catch (const std::exception&) {
    // Any other failure: the window runs on its defaults and saves nothing.
    profile.reset();
  }
  TakeDefaultPlacement();
  restoreplacement();
  lockmove = profile ? profile->readbool("lockmove", false) : false;
  guardedcall(this, [this] { Resize(); });
  desktopsubscription_ = desktop().subscribe([this](int changes) {
    // A monitor unplugged under the window must not take the window with it.
    if (changes & dcmonitors) {
      trect r = keeponscreen(desktop().monitors(), {Left(), Top(), Left() + Width(), Top() + Height()});
      if (r.left != Left() || r.top != Top() || r.width() != Width() || r.height() != Height())
        SetBounds(r.left, r.top, r.width(), r.height());
    }
    if (changes & (dcwallpaper | dcworkarea | dcmonitors)) receivemessage(WM_WININICHANGE, 0, 0);
  });
}

void tadvancedform::publishhandle() {
  if (sharedname.empty()) return;
  // Without the block the window simply goes on unpublished.
  hwndmapping = ::publishhandle(sharedname + "HWnd", Handle());
  hwndview = hwndmapping ? hwndmapping->data() : nullptr;
}

void tadvancedform::HandleChanged(hwnd old) {
  tform::HandleChanged(old);
  if (hwndmapping) rewriteblock(*hwndmapping, std::to_string(Handle()));
}

void tadvancedform::restoreplacement() {
  auto read = [this](const char* key, int def) { return profile ? profile->readinteger(key, def) : def; };
  int left = read("left", defaultleft);
  int top = read("top", defaulttop);
  // Stored at 96 dpi (the defaults are the form's own, already at its scale).
  const int scale = PixelScale();
  auto stored = [&](const char* key, int def) {
    const int v = read(key, INT32_MIN);
    return v == INT32_MIN ? def : int(std::clamp<long long>((long long)v * scale, INT32_MIN + 1, INT32_MAX));
  };
  int clientwidth = stored("clientwidth", defaultclientwidth);
  int clientheight = stored("clientheight", defaultclientheight);
  // Garbage or a monitor that is gone must not lose the window: sizes within the desktop,
  // and the window wholly on the monitor it overlaps most (the nearest one when none).
  std::vector<tmonitor> monitors = desktop().monitors();
  trect all = monitors.empty() ? trect{0, 0, 8192, 8192} : monitors.front().bounds;
  for (const auto& m : monitors)
    all = {std::min(all.left, m.bounds.left), std::min(all.top, m.bounds.top), std::max(all.right, m.bounds.right),
           std::max(all.bottom, m.bounds.bottom)};
  int frame = 2 * FrameWidth();
  clientwidth = std::clamp(clientwidth, std::max(1, mintracksize - frame), std::max(mintracksize, all.width() - frame));
  clientheight =
      std::clamp(clientheight, std::max(1, mintracksize - frame), std::max(mintracksize, all.height() - frame));
  left = std::clamp(left, -farthest, farthest);
  top = std::clamp(top, -farthest, farthest);
  setLeft(left);
  setTop(top);
  setClientWidth(clientwidth);
  setClientHeight(clientheight);
  trect onscreen = keepwhollyon(monitors, {Left(), Top(), Left() + Width(), Top() + Height()});
  if (onscreen.left != Left() || onscreen.top != Top() || onscreen.width() != Width() ||
      onscreen.height() != Height())
    SetBounds(onscreen.left, onscreen.top, onscreen.width(), onscreen.height());
}

void tadvancedform::TakeDefaultPlacement() {
  defaultleft = Left();
  defaulttop = Top();
  defaultclientwidth = ClientWidth();
  defaultclientheight = ClientHeight();
}

void tadvancedform::SettingsChanged() {}
void tadvancedform::ApplicationActivated() {}
void tadvancedform::ApplicationDeactivated() {}
void tadvancedform::StartUp() {}

void tadvancedform::SaveProfile() {
  if (!profile) return;
  refreshplace();
  profile->writeinteger("left", Left());
  profile->writeinteger("top", Top());
  // Sizes are kept at 96 dpi, so a settings file means the same strip at every scale.
  const int scale = PixelScale();
  profile->writeinteger("clientwidth", (ClientWidth() + scale / 2) / scale);
  profile->writeinteger("clientheight", (ClientHeight() + scale / 2) / scale);
  profile->writebool("lockmove", lockmove);
  try {
    profile->save();
  } catch (const std::exception&) {
    // The store keeps its lines and tries again when it is released.
  }
}

void tadvancedform::KeyDown(int& key, tshiftstate shift) {
  tform::KeyDown(key, shift);
  if (lockmove) return;
  int step = (shift & ssShift) ? 4 : 1;
  int dx = 0, dy = 0;
  if (key == vk::Left) dx = -step;
  if (key == vk::Right) dx = step;
  if (key == vk::Up) dy = -step;
  if (key == vk::Down) dy = step;
  if (dx == 0 && dy == 0) return;
  // Ctrl moves and Alt resizes, independently: with both the window does both.
  int left = Left(), top = Top(), width = Width(), height = Height();
  if (shift & ssCtrl) {
    left += dx;
    top += dy;
  }
  if (shift & ssAlt) {
    width = std::max(mintracksize, width + dx);
    height = std::max(mintracksize, height + dy);
  }
  if (left != Left() || top != Top() || width != Width() || height != Height()) SetBounds(left, top, width, height);
}

void tadvancedform::DoShow() {
  tform::DoShow();
  application()->ShowMainForm = true;
}

void tadvancedform::DoHide() {
  tform::DoHide();
  application()->ShowMainForm = false;
}

void tadvancedform::Paint() {
  tform::Paint();
  if (!tervomode) return;
  tcanvas* c = Canvas();
  if (!c) return;
  c->Font().setName("Arial");
  c->Font().setSize(7);
  c->Font().setScale(PixelScale());
  c->Brush().setStyle(bsClear);
  c->TextOut(0, 0, framelabel);
}

std::vector<trect> tadvancedform::OutlineRects() const {
  int w = Width(), h = Height(), fw = framewidth, fh = frameheight;
  std::vector<trect> rects;
  if (labeltabvisible) rects.push_back({0, 0, gettextwidth(framelabel, Font()) + 7 * PixelScale(), labelheight + fh});
  rects.push_back({0, 0, w, fh});
  rects.push_back({0, 0, fw, h});
  rects.push_back({w - fw, 0, w, h});
  rects.push_back({0, h - fh, w, h});
  return rects;
}

void tadvancedform::Resize() {
  tform::Resize();
  if (tervomode) setShape(OutlineRects());
}

std::intptr_t tadvancedform::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  if (msg == WM_SYSCOMMAND && lockmove) {
    unsigned command = unsigned(wparam) & 0xFFF0;
    if (command == SC_SIZE || command == SC_MOVE) return 0;
  }
  std::intptr_t result = tform::WndProc(msg, wparam, lparam);
  if (msg == WM_WININICHANGE) SettingsChanged();
  return result;
}

std::string tadvancedform::ReportText(const std::string& title, const std::string& component) {
  return "'" + title + "' 所有のオブジェクト '" + component + "' で例外が発生しました。";
}

std::string tadvancedform::ReportCaption(const std::string& title) { return "例外 - Exception in '" + title + "'"; }

void tadvancedform::reportexception(tobject* sender, const std::exception&) {
  const std::string& title = application()->Title();
  application()->MessageBox(ReportText(title, componentname(sender)), ReportCaption(title),
                            MB_OK | MB_ICONINFORMATION);
}
