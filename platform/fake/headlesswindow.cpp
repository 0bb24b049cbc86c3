/*
 * Stands in for a form's window by recording what it is told, and finds windows by handle through
 * the map in all(). When the current window system is the fake one, the handle comes from it and
 * visibility and caption are passed on to it; otherwise handles come from a counter.
 * useheadlessforms makes new form windows, tray icons, the desktop and its picture fake.
 */
#include "platform/fake/headlesswindow.h"

#include <map>
#include <memory>

#include "platform/fake/fakedesktop.h"
#include "platform/fake/faketrayicon.h"
#include "platform/fake/fakewallpaper.h"
#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/headlesswidgets.h"

namespace {
std::map<std::uint64_t, theadlesswindow*>& all() {
  static std::map<std::uint64_t, theadlesswindow*> m;
  return m;
}
std::uint64_t nextid = 0x7E000001;
// Null when another window system is installed; looked up on each use, as a test may swap it
// during a window's life.
tfakewindowsystem* fakews() { return dynamic_cast<tfakewindowsystem*>(&windowsystem()); }
}  // namespace

theadlesswindow::theadlesswindow(tformwindowsink*, int width, int height)
    : bounds{0, 0, width, height} {
  if (auto* ws = fakews())
    handle_ = ws->createwindow("", false);
  else
    handle_ = nextid++;
  all()[handle_] = this;
}

theadlesswindow::~theadlesswindow() {
  all().erase(handle_);
  if (auto* ws = fakews())
    if (ws->iswindow(handle_)) ws->destroywindow(handle_);
}

void theadlesswindow::setvisible(bool v) {
  visible = v;
  iconic = false;
  if (auto* ws = fakews())
    if (ws->iswindow(handle_)) ws->showwindow(handle_, v);
}

void theadlesswindow::setcaption(const std::string& c) {
  caption = c;
  if (auto* ws = fakews())
    if (ws->iswindow(handle_)) ws->setwindowtext(handle_, c);
}

bool theadlesswindow::setalpha(bool on) {
  if (on == alpha) return true;
  if (on && !alphavisual) return false;
  alpha = on;
  // Another visual is another window: the old id goes, the state moves over.
  std::uint64_t old = handle_;
  auto* ws = fakews();
  // The new window takes over caption and visibility. From here on of() finds this object by the
  // new handle alone, so a handle fetched earlier is stale.
  handle_ = ws ? ws->createwindow(caption, visible) : nextid++;
  all().erase(old);
  all()[handle_] = this;
  if (ws && ws->iswindow(old)) ws->destroywindow(old);
  return true;
}

// The pixels are dropped; just the rectangle is kept.
void theadlesswindow::present(const tpixelview&, const trect& r) { presented.push_back(r); }

twidgethost* theadlesswindow::widgethost() {
  if (!widgets_) widgets_ = std::make_unique<theadlesswidgethost>();
  return widgets_.get();
}

theadlesswindow* theadlesswindow::of(std::uint64_t handle) {
  auto it = all().find(handle);
  return it == all().end() ? nullptr : it->second;
}

void useheadlessforms() {
  usefaketrayicons();
  // Headless forms see the same desktop wherever the tests run, with or without a display.
  static tfakedesktop* standard = nullptr;
  // Not deleted here, since it is installed only while it lives. None is made when a test has
  // already installed a fake desktop.
  if (!standard && !dynamic_cast<tfakedesktop*>(&desktop())) standard = new tfakedesktop();
  // And the same desktop picture: the pattern of the picture double.
  static tfakewallpaper* picture = nullptr;
  if (!picture && !dynamic_cast<tfakewallpaper*>(&wallpaper())) picture = new tfakewallpaper();
  setformwindowfactory([](tformwindowsink* sink, int w, int h) -> std::unique_ptr<tformwindow> {
    return std::make_unique<theadlesswindow>(sink, w, h);
  });
}
