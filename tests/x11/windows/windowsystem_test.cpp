// The window system against a real X server with a reparenting window
// manager and windows of another process.
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <functional>

#include "peer.h"
#include "platform/ui/messages.h"
#include "platform/ui/windowsystem.h"
#include "support/run.h"
#include "support/x11/x11server.h"
#include "util/systemhelpers.h"
#include "util/windowseeker.h"

namespace {

auto* const server = ::testing::AddGlobalTestEnvironment(new tx11server);

// Runs FLTK's loop until done() or two seconds passed.
bool waituntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    Fl::wait(0.02);
  }
  return done();
}

bool listed(hwnd w) {
  auto all = windowsystem().enumwindows();
  return std::find(all.begin(), all.end(), w) != all.end();
}

// The window manager has framed the window and marked it WM_STATE: until then a
// window being reparented can be listed as its frame for a moment.
bool managed(hwnd w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Atom wmstate = XInternAtom(fl_display, "WM_STATE", False);
  bool ok = XGetWindowProperty(fl_display, Window(w), wmstate, 0, 2, False, wmstate, &type, &format, &count,
                               &after, &data) == Success && data && count > 0;
  if (data) XFree(data);
  return ok && listed(w);
}

struct trecorder : tmessagereceiver {
  struct tgot {
    unsigned msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };
  std::vector<tgot> got;
  std::intptr_t receivemessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    got.push_back({msg, wparam, lparam});
    return 4242;
  }
};

TEST(x11windows, OtherClientsWindowsAreListedThroughTheirFrames) {
  tpeer peer;
  hwnd alpha = peer.create("alpha", true, "alpha window");
  hwnd beta = peer.create("beta", true, "beta ウィンドウ");
  hwnd hidden = peer.create("hidden", false, "never mapped");
  twindowsystem& ws = windowsystem();
  ASSERT_TRUE(waituntil([&] { return listed(alpha) && listed(beta) && ws.isvisible(alpha) && ws.isvisible(beta); }));
  auto all = ws.enumwindows();
  // Client windows, not the window manager's frames, topmost first.
  EXPECT_LT(std::find(all.begin(), all.end(), beta), std::find(all.begin(), all.end(), alpha));
  EXPECT_TRUE(listed(hidden));  // an unmapped window is still a top-level window
  EXPECT_EQ(ws.getwindowtext(alpha), "alpha window");
  EXPECT_EQ(ws.getwindowtext(beta), "beta ウィンドウ");
  EXPECT_EQ(ws.getwindowtext(beta, 6), "beta ");  // cut on a character boundary
  EXPECT_TRUE(ws.isvisible(alpha));
  EXPECT_FALSE(ws.isvisible(hidden));
  EXPECT_EQ(ws.getwindowprocessid(alpha), peer.pid());
  EXPECT_EQ(ws.getowner(alpha), 0u);
  peer.command("transient beta alpha");
  EXPECT_EQ(ws.getowner(beta), alpha);
}

TEST(x11windows, CaptionsAreSetInBothProperties) {
  tpeer peer;
  hwnd w = peer.create("w", true, "before");
  ASSERT_TRUE(waituntil([&] { return listed(w); }));
  ASSERT_TRUE(windowsystem().setwindowtext(w, "1. Song - Winamp ♪"));
  EXPECT_EQ(windowsystem().getwindowtext(w), "1. Song - Winamp ♪");
  std::string props = run("xprop -id " + std::to_string(w) + " _NET_WM_NAME WM_NAME").output;
  EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"1. Song - Winamp ♪\""), std::string::npos) << props;
  EXPECT_NE(props.find("WM_NAME("), std::string::npos) << props;
  EXPECT_NE(props.find("1. Song - Winamp"), props.rfind("_NET_WM_NAME")) << props;
  // A Latin-1 caption goes into WM_NAME as a plain string.
  ASSERT_TRUE(windowsystem().setwindowtext(w, "plain"));
  props = run("xprop -id " + std::to_string(w) + " WM_NAME").output;
  EXPECT_NE(props.find("WM_NAME(STRING) = \"plain\""), std::string::npos) << props;
  // A client that sets only the old property, in Latin-1: read as UTF-8.
  peer.command("oldname w 636166E9");
  EXPECT_EQ(windowsystem().getwindowtext(w), "caf\xC3\xA9");
}

TEST(x11windows, WinampIsAVisibleUnownedWindowOfAnyProcess) {
  tpeer peer;
  hwnd hiddenone = peer.create("hidden", false, "1. Song - Winamp");
  hwnd lower = peer.create("lower", true, "1. song - winamp");
  ASSERT_TRUE(waituntil([&] { return listed(hiddenone) && listed(lower); }));
  EXPECT_FALSE(winampexists());
  peer.create("owner", true, "main");
  hwnd owned = peer.create("owned", false, "Winamp Equalizer");
  peer.command("transient owned owner");
  peer.command("map owned");
  ASSERT_TRUE(waituntil([&] { return windowsystem().isvisible(owned) && windowsystem().isvisible(lower); }));
  EXPECT_FALSE(winampexists());
  peer.command("map hidden");
  EXPECT_TRUE(waituntil([] { return winampexists(); }));
  twindowseeker seeker;
  EXPECT_EQ(seeker.search("Winamp", twindowseeker::endswith, 6), std::int64_t(hiddenone));
  peer.command("unmap hidden");
  EXPECT_TRUE(waituntil([] { return !winampexists(); }));
  finalizesystemhelpers();
}

TEST(x11windows, AWindowThatDiedAnswersWithoutAnXError) {
  hwnd w = 0;
  {
    tpeer peer;
    w = peer.create("doomed", true, "doomed");
    ASSERT_TRUE(waituntil([&] { return listed(w); }));
    EXPECT_TRUE(windowsystem().iswindow(w));
    peer.crash();
  }
  twindowsystem& ws = windowsystem();
  ASSERT_TRUE(waituntil([&] { return !ws.iswindow(w); }));
  EXPECT_FALSE(ws.isvisible(w));
  EXPECT_EQ(ws.getwindowtext(w), "");
  EXPECT_FALSE(ws.setwindowtext(w, "x"));
  EXPECT_EQ(ws.getowner(w), 0u);
  EXPECT_EQ(ws.getwindowprocessid(w), 0);
  EXPECT_FALSE(ws.showwindow(w, true));
  EXPECT_FALSE(ws.postmessage(w, FM_LOGLINE, 0, 0));
  EXPECT_EQ(ws.sendmessage(w, FM_LOGLINE, 0, 0), 0);
  EXPECT_FALSE(ws.iswindow(0));
  EXPECT_FALSE(ws.iswindow(0x7FFFFFF));
  EXPECT_FALSE(listed(w));
}

TEST(x11windows, FamilyMessagesBetweenProcesses) {
  Fl_Window own(50, 50, 100, 60, "quellix test window");
  own.show();
  ASSERT_TRUE(waituntil([&] { return fl_xid(&own) != 0 && listed(fl_xid(&own)); }));
  hwnd ours = fl_xid(&own);
  trecorder r;
  twindowsystem& ws = windowsystem();
  ws.registerreceiver(ours, &r);

  // To our own window: at once, with the receiver's answer.
  EXPECT_EQ(ws.sendmessage(ours, FM_CONNECTLOG, 1, 2), 4242);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].msg, FM_CONNECTLOG);
  // Posted to our own window: later, through the event loop.
  EXPECT_TRUE(ws.postmessage(ours, FM_RECAPTURE, 7, -3));
  EXPECT_EQ(r.got.size(), 1u);
  ASSERT_TRUE(waituntil([&] { return r.got.size() == 2; }));
  EXPECT_EQ(r.got[1].msg, FM_RECAPTURE);
  EXPECT_EQ(r.got[1].wparam, 7u);
  EXPECT_EQ(r.got[1].lparam, -3);

  // Our own posts of any number arrive.
  EXPECT_TRUE(ws.postmessage(ours, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0));
  ASSERT_TRUE(waituntil([&] { return r.got.size() == 3; }));
  EXPECT_EQ(r.got[2].msg, WM_SYSCOMMAND);

  // From another process only the family's numbers: neither a close, a system command, a
  // number beside the family's range nor a number FLTK would take for a close reaches the window. They come before the family's
  // message, so once that is in, every one of them has been handled.
  tpeer peer;
  long deleteatom = long(XInternAtom(fl_display, "WM_DELETE_WINDOW", False));
  for (unsigned msg : {WM_CLOSE, WM_SYSCOMMAND, unsigned(deleteatom), firstfamilymessage - 1, lastfamilymessage + 1})
    peer.command("send " + std::to_string(ours) + " " + std::to_string(msg) + " " + std::to_string(SC_MOVE | HTCAPTION) +
                 " 0");
  peer.command("send " + std::to_string(ours) + " 1692 0 0");
  ASSERT_TRUE(waituntil([&] { return r.got.size() >= 4; }));
  ASSERT_EQ(r.got.size(), 4u);
  EXPECT_EQ(r.got[3].msg, FM_TERMINATE);
  EXPECT_TRUE(own.shown());

  // To another process: delivered in order, answered with 0.
  hwnd theirs = peer.create("peerwindow", true, "peer");
  EXPECT_EQ(ws.sendmessage(theirs, FM_RESTARTSOURCES, 5, -7), 0);
  EXPECT_TRUE(waituntil([&] { return ws.getwindowtext(theirs) == "got 1691 5 -7"; }));

  // A broadcast reaches both, ours at once (once the window manager has framed theirs).
  ASSERT_TRUE(waituntil([&] { return managed(theirs); }));
  broadcastmessage(FM_TERMINATE, 9);
  EXPECT_EQ(r.got.size(), 5u);
  EXPECT_TRUE(waituntil([&] { return ws.getwindowtext(theirs) == "got 1692 9 0"; }))
      << "caption: " << ws.getwindowtext(theirs) << ", listed: " << listed(theirs);

  ws.unregisterreceiver(ours);
  EXPECT_TRUE(ws.postmessage(ours, FM_RECAPTURE, 0, 0));  // nobody listens: swallowed
  Fl::wait(0.1);
  EXPECT_EQ(r.got.size(), 5u);
  EXPECT_TRUE(own.shown());
}

TEST(x11windows, ShowHideAndForeground) {
  tpeer peer;
  hwnd a = peer.create("a", true, "first");
  hwnd b = peer.create("b", true, "second");
  ASSERT_TRUE(waituntil([&] { return listed(a) && listed(b); }));
  twindowsystem& ws = windowsystem();
  EXPECT_TRUE(ws.showwindow(a, false));
  EXPECT_TRUE(waituntil([&] { return !ws.isvisible(a); }));
  EXPECT_TRUE(ws.showwindow(a, true));
  EXPECT_TRUE(waituntil([&] { return ws.isvisible(a); }));
  EXPECT_TRUE(ws.setforegroundwindow(b));
  EXPECT_TRUE(waituntil([&] { return ws.getforegroundwindow() == b; }));
  EXPECT_TRUE(ws.setforegroundwindow(a));
  EXPECT_TRUE(waituntil([&] { return ws.getforegroundwindow() == a; }));
  // The redraw leaves every window where it is and gives the foreground back.
  redrawtoplevelwindows();
  EXPECT_TRUE(waituntil([&] { return ws.isvisible(a) && ws.isvisible(b) && ws.getforegroundwindow() == a; }));
  tpoint p = ws.getcursorpos();
  EXPECT_GE(p.x, 0);
  EXPECT_GE(p.y, 0);
}

}  // namespace

namespace {
// WM_STATE's first value: 1 normal, 3 iconic; 0 when there is none.
long wmstateof(Display* d, Window w) {
  Atom wmstate = XInternAtom(d, "WM_STATE", False), type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(d, w, wmstate, 0, 2, False, wmstate, &type, &format, &count, &after, &data) == Success &&
      data && count > 0)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

// Sets a property as another client may, in any type and format: each value
// becomes one item of that format.
void setproperty(Display* d, Window w, const char* name, const char* type, int format,
                 const std::vector<long>& values) {
  std::vector<char> bytes(values.begin(), values.end());
  std::vector<short> shorts(values.begin(), values.end());
  std::vector<long> longs = values;
  unsigned char* data = format == 8    ? reinterpret_cast<unsigned char*>(bytes.data())
                        : format == 16 ? reinterpret_cast<unsigned char*>(shorts.data())
                                       : reinterpret_cast<unsigned char*>(longs.data());
  XChangeProperty(d, w, XInternAtom(d, name, False), XInternAtom(d, type, False), format, PropModeReplace, data,
                  int(values.size()));
  XSync(d, False);
}

TEST(x11windows, PropertiesOfAnotherTypeOrFormatReadAsAbsent) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window owner = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
  twindowsystem& ws = windowsystem();
  long pid = 4321;
  struct tcase {
    const char* property;
    const char* type;
    int format;
    std::vector<long> values;
    std::function<bool(hwnd)> absent;
  } cases[] = {
      {"_NET_WM_PID", "CARDINAL", 8, {0x21, 0x43, 0, 0, 0, 0, 0, 0}, [&](hwnd w) { return ws.getwindowprocessid(w) == 0; }},
      {"_NET_WM_PID", "CARDINAL", 16, {pid}, [&](hwnd w) { return ws.getwindowprocessid(w) == 0; }},
      {"_NET_WM_PID", "STRING", 32, {pid}, [&](hwnd w) { return ws.getwindowprocessid(w) == 0; }},
      {"_NET_WM_PID", "CARDINAL", 32, {}, [&](hwnd w) { return ws.getwindowprocessid(w) == 0; }},
      {"WM_TRANSIENT_FOR", "WINDOW", 8, {long(owner & 0xFF), long(owner >> 8 & 0xFF), long(owner >> 16 & 0xFF), 0},
       [&](hwnd w) { return ws.getowner(w) == 0; }},
      {"WM_TRANSIENT_FOR", "WINDOW", 16, {long(owner & 0xFFFF), long(owner >> 16)},
       [&](hwnd w) { return ws.getowner(w) == 0; }},
      {"WM_NAME", "STRING", 16, {'W', 'i', 'n', 'a', 'm', 'p'}, [&](hwnd w) { return ws.getwindowtext(w).empty(); }},
      {"WM_NAME", "STRING", 32, {'W', 'i', 'n', 'a', 'm', 'p'}, [&](hwnd w) { return ws.getwindowtext(w).empty(); }},
      {"_NET_WM_NAME", "UTF8_STRING", 32, {'W', 'i', 'n'}, [&](hwnd w) { return ws.getwindowtext(w).empty(); }},
      {"WM_STATE", "WM_STATE", 8, {IconicState, 0}, [&](hwnd w) { return !ws.isvisible(w); }},
      {"WM_STATE", "WM_STATE", 16, {IconicState, 0}, [&](hwnd w) { return !ws.isvisible(w); }},
      {"WM_STATE", "CARDINAL", 32, {IconicState, 0}, [&](hwnd w) { return !ws.isvisible(w); }},
  };
  for (const tcase& c : cases) {
    // A fresh unmapped window each time, with nothing else on it.
    Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    setproperty(other, w, c.property, c.type, c.format, c.values);
    EXPECT_TRUE(c.absent(w)) << c.property << " as " << c.type << "/" << c.format;
    XDestroyWindow(other, w);
  }
  // The same properties in their own form are read.
  Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
  setproperty(other, w, "_NET_WM_PID", "CARDINAL", 32, {pid});
  setproperty(other, w, "WM_TRANSIENT_FOR", "WINDOW", 32, {long(owner)});
  setproperty(other, w, "WM_NAME", "STRING", 8, {'W', 'i', 'n', 'a', 'm', 'p'});
  setproperty(other, w, "WM_STATE", "WM_STATE", 32, {IconicState, 0});
  EXPECT_EQ(ws.getwindowprocessid(w), pid);
  EXPECT_EQ(ws.getowner(w), owner);
  EXPECT_EQ(ws.getwindowtext(w), "Winamp");
  EXPECT_TRUE(ws.isvisible(w));
  XCloseDisplay(other);
}

// A window manager unmaps a window it minimises; the window still counts as shown, and so
// does Winamp while minimised.
TEST(x11windows, AMinimisedWindowIsVisible) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window player = XCreateSimpleWindow(other, DefaultRootWindow(other), 300, 200, 120, 80, 0, 0, 0xFFFFFF);
  XStoreName(other, player, "1. Song - Winamp");
  XMapWindow(other, player);
  XSync(other, False);
  twindowsystem& ws = windowsystem();
  ASSERT_TRUE(waituntil([&] { return wmstateof(other, player) == NormalState && listed(player); }));
  EXPECT_TRUE(winampexists());
  XIconifyWindow(other, player, DefaultScreen(other));
  XSync(other, False);
  ASSERT_TRUE(waituntil([&] { return wmstateof(other, player) == IconicState; }));
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(other, player, &a));
  EXPECT_EQ(a.map_state, IsUnmapped);
  EXPECT_TRUE(ws.isvisible(player));
  EXPECT_TRUE(winampexists());
  // Withdrawn, it is gone from the desktop.
  XWithdrawWindow(other, player, DefaultScreen(other));
  XSync(other, False);
  EXPECT_TRUE(waituntil([&] { return !ws.isvisible(player); }));
  EXPECT_FALSE(winampexists());
  XCloseDisplay(other);
  finalizesystemhelpers();
}

TEST(x11windows, TheRedrawExposesEveryWindowAndLeavesEachAsItWas) {
  // Another client's windows: one shown, one iconified by its window manager.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window shown = XCreateSimpleWindow(other, DefaultRootWindow(other), 300, 200, 120, 80, 0, 0, 0xFFFFFF);
  Window iconic = XCreateSimpleWindow(other, DefaultRootWindow(other), 500, 200, 120, 80, 0, 0, 0xFFFFFF);
  XSelectInput(other, shown, ExposureMask | StructureNotifyMask);
  XSelectInput(other, iconic, ExposureMask | StructureNotifyMask);
  XMapWindow(other, shown);
  XMapWindow(other, iconic);
  XSync(other, False);
  ASSERT_TRUE(waituntil([&] { return wmstateof(other, shown) == 1 && wmstateof(other, iconic) == 1; }));
  XIconifyWindow(other, iconic, DefaultScreen(other));
  XSync(other, False);
  ASSERT_TRUE(waituntil([&] { return wmstateof(other, iconic) == 3; }));
  // What came so far does not count.
  waituntil([] { return false; });
  XEvent e;
  while (XPending(other)) XNextEvent(other, &e);

  redrawtoplevelwindows();
  int exposes = 0, unmaps = 0;
  waituntil([&] {
    while (XPending(other)) {
      XNextEvent(other, &e);
      if (e.type == Expose && e.xexpose.window == shown) ++exposes;
      if (e.type == UnmapNotify) ++unmaps;
    }
    return exposes > 0;
  });
  EXPECT_GT(exposes, 0) << "the shown window was not asked to draw itself";
  EXPECT_EQ(unmaps, 0) << "a window was unmapped";
  EXPECT_EQ(wmstateof(other, shown), 1);
  EXPECT_EQ(wmstateof(other, iconic), 3) << "the iconified window lost its state";
  XCloseDisplay(other);
}
}  // namespace
