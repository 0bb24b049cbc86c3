// The window framework on a real X server, with and without a window manager
// (openbox) and a notification area (trayer): window-manager state, the handle
// block, keyboard moves, the tray icon, the no-tray mend, the Tervo outline,
// placement that comes back on screen, and desktops that restart underneath.
#include "desktopserver.h"
// X headers after gtest (desktopserver.h includes them in that order).
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/primaryform.h"
#include "platform/fake/fakemenuhost.h"
#include "platform/ui/menu.h"
#include "quietwm.h"
#include "support/x11/loop.h"
#include "support/x11/windows.h"
#include "platform/os/programpath.h"
#include "platform/os/sharedmemory.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/scale.h"
#include "platform/x11/xmessage.h"
#include "util/texthelpers.h"

namespace {
using namespace desktoptest;

::testing::Environment* const server = ::testing::AddGlobalTestEnvironment(new tdesktopserver);

// Stands in for the program's about component; txform points versiondialogalias at it.
// HandleBlockNamesTheClientWindow expects this title as the window's caption, and the alpha-visual
// test reads this icon's pixels back from the screen, so the title, the colours and the geometry
// are part of what those tests check.
struct tgaugeicon : taboutinfo {
  std::string ApplicationTitle() const override { return "Quellix"; }
  std::string VersionValue() const override { return "Version 1.0"; }
  // A green disc on transparent ground, with a red needle: easy to find in a screenshot.
  ticonimage SmallIcon() const override {
    // Starts as 256 zero pixels, which is 16 rows of 16 with alpha 0, so whatever the loop leaves
    // alone stays transparent. Pixels are 0xAARRGGBB, stored row by row.
    ticonimage i{16, 16, std::vector<std::uint32_t>(256, 0)};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The centre of a 16-pixel grid lies between pixels 7 and 8, so coordinates are doubled to
        // stay whole: x runs from -15 to 15 in odd steps and the radius is 15 (225 squared). Pixel
        // 8,8 gives 1 + 1 = 2 and is inside; corner 0,0 gives 225 + 225 = 450 and stays clear.
        int dx = 2 * x - 15, dy = 2 * y - 15;
        if (dx * dx + dy * dy <= 225) i.pixels[std::size_t(y * 16 + x)] = 0xFF20C040;
        // Tested after the disc, so red wins where both apply. The needle is the diagonal from 4,4
        // to 15,15; its last three pixels lie outside the disc (13,13 gives 121 + 121 = 242) and
        // are painted all the same.
        if (x == y && x > 3) i.pixels[std::size_t(y * 16 + x)] = 0xFFFF2020;
      }
    return i;
  }
};

// The primary form these tests run. The name set here decides the profile file that writeprofile
// must fill (profile_x11form), and the start position of 100,100 is what the test without a window
// manager measures. A test makes the form, may change its fields, and then calls StartUp.
class txform : public tprimaryform {
 public:
  explicit txform(const std::string& shared = "", bool tervo = false) : tprimaryform(nullptr) {
    setname("x11form");
    setCaption("Framework test form");
    setPopup(true);
    SetBounds(100, 100, 200, 40);
    sharedname = shared;
    framelabel = "QL Frame";
    tervomode = tervo;
    // Called from the constructor, so during this call the object is still a txform: virtual calls
    // made in it do not reach the overrides of tmovesform or tcountingform. The settings above
    // must come first, because the shared name and the mode have to be in place by then.
    AfterConstruction();
  }
  // Runs here, while about and the overrides of this class still exist; in the base class's
  // destructor both would already be gone.
  ~txform() override { BeforeDestruction(); }
  void TakeDefaultPlacement() override {
    // The base goes first, so that the alias set afterwards stands whatever the base did. It
    // points at a member, which lives as long as the form's own part of the object.
    tprimaryform::TakeDefaultPlacement();
    versiondialogalias = &about;
  }
  tgaugeicon about;
};

// Gives each test a connection of its own to the server, separate from the one the form uses, and
// a fresh directory for the profile. Requests on two connections have no fixed order between them,
// which is why tests wait with until for an effect instead of checking it straight after the call.
// No window manager or tray runs until a test starts one.
class XFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves out the test body but TearDown still runs, with d null and both process ids 0;
    // hence the check on d there.
    if (!hadisplay()) GTEST_SKIP() << "no DISPLAY: X tests skipped";
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    // The process id keeps two runs at the same time apart. Tests of one run share the name, so
    // the directory is emptied first: a profile left from an earlier test would change how the
    // next form starts.
    dir = std::filesystem::temp_directory_path() / ("quellix-xframework-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "profile");
    // Places the program in the test's directory, so the form reads and saves its profile under
    // dir/profile, where writeprofile puts it. No file called quellix has to exist there.
    setprogrampath((dir / "quellix").string());
  }
  void TearDown() override {
    stopquiet(trayer);
    stopquiet(wm);
    if (d) XCloseDisplay(d);
    setprogrampath("");
    std::filesystem::remove_all(dir);
  }

  // Runs our loop until pred holds or the time is up.
  bool until(const std::function<bool()>& pred, double seconds = 5) {
    // Seconds become whole milliseconds: the default 5 gives 5000. The result is false when the
    // time runs out first.
    return rununtil(d, pred, int(seconds * 1000));
  }
  // Waits with a condition that never holds, so the loop runs for the full time. Tests use it to
  // let events settle before measuring, and before checking that something did not happen, where
  // there is no event to wait for.
  void pump(double seconds) {
    until([] { return false; }, seconds);
  }

  Atom atom(const char* name) { return XInternAtom(d, name, False); }
  // Reads a property as a list of longs. A missing property, one of another type than asked for,
  // and one that is not of format 32 all come back as an empty list, so callers need no separate
  // error case. At most 1024 items are read.
  std::vector<unsigned long> property(Window w, const char* name, Atom type = AnyPropertyType) {
    Atom actual;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    // Xlib hands over format 32 data as an array of C longs, 8 bytes each on a 64-bit system,
    // although the values have 32 bits on the wire. Reading them as 32-bit integers would give
    // wrong items there.
    if (XGetWindowProperty(d, w, atom(name), 0, 1024, False, type, &actual, &format, &n, &after, &data) ==
            Success && data && format == 32)
      out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + n);
    // Outside the condition above, because Xlib may have allocated data for a property whose
    // format was refused.
    if (data) XFree(data);
    return out;
  }
  bool hasstate(Window w, const char* state) {
    for (unsigned long a : property(w, "_NET_WM_STATE"))
      if (a == atom(state)) return true;
    return false;
  }
  // The first item of WM_STATE is the state. A window without the property counts as withdrawn, so
  // a window no window manager has handled gives the same answer as one that was taken back.
  long wmstate(Window w) {
    auto v = property(w, "WM_STATE");
    return v.empty() ? WithdrawnState : long(v[0]);
  }
  bool viewable(Window w) { return ::viewable(d, w); }
  Window parentof(Window w) { return ::parentof(d, w); }
  // The client area in root coordinates, without the window's border. XGetGeometry gives a
  // position relative to the parent, which under a window manager is the frame, so the translation
  // overwrites x and y with the place on the screen. A 200 by 40 window at 100,100 gives
  // 100,100,300,140.
  trect screenrect(Window w) {
    Window root, child;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    return {x, y, x + int(width), y + int(height)};
  }

  void startwm() {
    wm = startquiet({"openbox", "--sm-disable"});
    ASSERT_GT(wm, 0);
    // Up when it names a check window that names itself, and frames a new window.
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    // The probe is an ordinary window, so a window manager that is at work gives it a new parent.
    XMapWindow(d, probe);
    bool managing = false;
    for (int i = 0; i < 300 && !managing; ++i) {
      XSync(d, False);
      // Both sides have to agree: the server shows the probe inside a frame, and the program's own
      // desktop() has noticed the window manager. With only the first, a test could go on while
      // the form still acts as if there were none.
      managing = parentof(probe) != DefaultRootWindow(d) && desktop().haswindowmanager();
      if (!managing) pump(0.02);
      // Every 20 rounds, about 0.4 seconds, the probe is mapped anew. A mapping made before the
      // window manager took over was not sent to it as a request; the new one is. The 300 rounds
      // allow about 6 seconds in all.
      if (!managing && i % 20 == 19) {
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
      }
    }
    // Removed before the test proper, so that the probe is not among the windows that the test or
    // the window manager sees.
    XDestroyWindow(d, probe);
    XSync(d, False);
    ASSERT_TRUE(managing) << "openbox did not come up";
  }
  void stopwm() {
    stopquiet(wm);
    // Waits for the program to notice the loss, not just for the process to end. A startwm that
    // follows can then not be satisfied by what desktop() remembered of the old one.
    ASSERT_TRUE(until([] { return !desktop().haswindowmanager(); }));
  }
  void starttray() {
    // The strip is 24 pixels high, and the tests of the docked icon expect a width of 22 in it;
    // change the two together.
    trayer = startquiet({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                    "--transparent", "false", "--tint", "0x808080", "--SetDockType", "true"});
    ASSERT_GT(trayer, 0);
    ASSERT_TRUE(until([] { return desktop().hastray(); })) << "trayer did not come up";
  }
  void stoptray() {
    stopquiet(trayer);
    ASSERT_TRUE(until([] { return !desktop().hastray(); }));
  }

  // Our icon: the window with our class and the XEmbed property.
  Window findicon() {
    // Finds the icon wherever it is, as a child of the root or deep inside the tray, and gives 0
    // when there is none. A tray that restarts may hold another window than before, so tests look
    // it up again instead of keeping the old id.
    return findwindow(d, DefaultRootWindow(d), [&](Window w) {
      return !property(w, "_XEMBED_INFO").empty() && windowclass(d, w).name == "quellix";
    });
  }
  // Docked means that the window exists, has been moved out of the root and can be seen. The test
  // for 0 comes first, so the server is not asked about a window that was not found.
  bool docked(Window icon) { return icon && parentof(icon) != DefaultRootWindow(d) && viewable(icon); }

  // Runs a command to its end while our loop keeps going.
  void run(std::vector<std::string> args) {
    // Waits by polling inside our loop. A blocking wait would stop the form from answering the
    // clicks and pointer moves that the command itself produces.
    pid_t p = startquiet(std::move(args));
    ASSERT_GT(p, 0);
    ASSERT_TRUE(until([&] { return hasended(p); }, 10));
  }
  // Saved beside the test's directory, not in it, so TearDown does not delete the picture.
  void screenshot(const std::string& name) { run({"import", "-window", "root", (dir.parent_path() / name).string()}); }

  void sendkey(Window w, KeySym ks, unsigned state) { ::sendkey(d, w, ks, state); }
  void writeprofile(const std::vector<std::string>& lines) {
    // The name ends in the one txform sets. Binary mode keeps the line ends exactly as written
    // here. Opening replaces the old content, including what an earlier form saved, and it has to
    // happen before the form starts, since the lines are its starting settings.
    std::ofstream f(dir / "profile" / "profile_x11form", std::ios::binary);
    for (auto& l : lines) f << l << "\r\n";
  }

  Display* d = nullptr;
  pid_t wm = 0, trayer = 0;
  std::filesystem::path dir;
};

// Goes through the three ways the state reaches the window manager: from the profile at start,
// from the setters while the window is shown, and from the primary form to another form of the
// program.
TEST_F(XFramework, StayOnTopAndTaskbarStateReachTheWindowManager) {
  startwm();
  writeprofile({"stayontop,1"});
  txform f;
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w) && hasstate(w, "_NET_WM_STATE_ABOVE"); }));
  EXPECT_TRUE(hasstate(w, "_NET_WM_STATE_SKIP_TASKBAR"));
  f.setstayontop(false);
  f.settaskbarvisible(true);
  EXPECT_TRUE(until([&] { return !hasstate(w, "_NET_WM_STATE_ABOVE") && !hasstate(w, "_NET_WM_STATE_SKIP_TASKBAR"); }));
  // Every form of the program follows.
  tform other(nullptr);
  // Shown while stay-on-top is off, so the state it gets below can only come from the call on f.
  other.Show();
  f.setstayontop(true);
  EXPECT_TRUE(until([&] { return hasstate(other.Handle(), "_NET_WM_STATE_ABOVE") && hasstate(w, "_NET_WM_STATE_ABOVE"); }));
}

// Another program can find the window through a shared memory block named after the form's shared
// name. The process id in that name keeps two test runs from opening each other's block.
TEST_F(XFramework, HandleBlockNamesTheClientWindow) {
  startwm();
  std::string name = "QxFramework" + std::to_string(getpid());
  txform f(name);
  f.StartUp();
  auto block = tsharedmemory::open(name + "HWnd");
  ASSERT_NE(block, nullptr);
  // The block holds the window's id as decimal text, not as a binary number. Reading it as a C
  // string relies on a zero byte after the digits.
  Window w = Window(std::stoul(std::string(reinterpret_cast<const char*>(block->data()))));
  EXPECT_EQ(w, f.Handle());
  ASSERT_TRUE(until([&] { return viewable(w); }));
  char* caption = nullptr;
  ASSERT_TRUE(XFetchName(d, w, &caption));
  EXPECT_STREQ(caption, "Quellix");  // the about component's title
  XFree(caption);
  // The client window, not the window manager's frame around it.
  EXPECT_NE(parentof(w), DefaultRootWindow(d));
}

// Notes the position carried by each WM_MOVE, then passes the message on so the form still handles
// it as usual.
struct tmovesform : txform {
  std::vector<std::intptr_t> moves;
  std::intptr_t WndProc(unsigned msg, std::uintptr_t w, std::intptr_t l) override {
    if (msg == WM_MOVE) moves.push_back(l);
    return txform::WndProc(msg, w, l);
  }
};

TEST_F(XFramework, KeysMoveAndResizeTheRealWindowUnlessLocked) {
  startwm();
  tmovesform f;
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  // The window manager may still be placing the window after it becomes visible. Measured too
  // early, start would be off and the exact comparisons below would fail.
  pump(0.2);
  trect start = screenrect(w);
  // Control moves the window, by 1 pixel or by 4 with Shift: this gives 1 to the right, the next
  // key 4 down. The WM_MOVE expected further on adds the 4-pixel sizing frame, because it names
  // the client area: 1 + 4 = 5 and 4 + 4 = 8.
  sendkey(w, XK_Right, ControlMask);
  sendkey(w, XK_Down, ControlMask | ShiftMask);
  ASSERT_TRUE(until([&] { return screenrect(w).left == start.left + 1 && screenrect(w).top == start.top + 4; }))
      << screenrect(w).left << "," << screenrect(w).top;
  // The window's moves reach the form as WM_MOVE with the client area's new origin.
  ASSERT_TRUE(until([&] { return !f.moves.empty() && f.moves.back() == makelparam(start.left + 5, start.top + 8); }));
  // Alt changes the size with the same steps: Shift and Right widen by 4, Up alone takes 1 off the
  // height.
  sendkey(w, XK_Right, Mod1Mask | ShiftMask);
  sendkey(w, XK_Up, Mod1Mask);
  ASSERT_TRUE(until([&] { return screenrect(w).width() == start.width() + 4 && screenrect(w).height() == start.height() - 1; }));
  EXPECT_EQ(f.Width(), start.width() + 4);
  f.lockmove = true;
  trect locked = screenrect(w);
  // With lockmove set the rectangle must stay the same. There is no event to wait for, so the loop
  // runs for a fixed time and the two rectangles are compared.
  sendkey(w, XK_Left, ControlMask | Mod1Mask);
  pump(0.3);
  EXPECT_EQ(screenrect(w), locked);
}

TEST_F(XFramework, HiddenWindowDocksItsIconAndAClickBringsItBack) {
  startwm();
  starttray();
  // Starts the form hidden, so the icon has to dock without the window ever having been shown.
  writeprofile({"visible,0"});
  txform f;
  f.StartUp();
  Window icon = 0;
  // Each try looks the icon up again and keeps it, so that on success icon is the window that was
  // found docked.
  ASSERT_TRUE(until([&] { return docked(icon = findicon()); })) << "icon did not dock";
  EXPECT_FALSE(viewable(f.Handle()));
  pump(0.3);
  trect r = screenrect(icon);
  EXPECT_EQ(r.width(), 22) << "the notification area sized the icon";
  // The pointer rests on the icon: the tooltip shows the whole tip text, in lines, on the screen.
  std::string tip = "Quellix CPU 12% メモリ 340MB";
  // Lengthens the tip far beyond one line; the height check below asks for room for at least three
  // lines of 12 pixels.
  for (int i = 0; i < 8; ++i) tip += " Free: 15,608,314KB";
  f.traytiptext = tip;
  run({"xdotool", "mousemove", std::to_string(r.left + r.width() / 2), std::to_string(r.top + r.height() / 2)});
  // Gives 0 while no such window exists, which keeps the wait below going.
  auto tipwindow = [&]() -> Window {
    std::vector<Window> found = overrides(d, 100);
    return found.empty() ? 0 : found.back();
  };
  Window tipw = 0;
  ASSERT_TRUE(until([&] { return (tipw = tipwindow()) != 0; })) << "no tooltip";
  trect t = screenrect(tipw);
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  EXPECT_GE(t.left, 0);
  EXPECT_GE(t.top, 0);
  EXPECT_LE(t.right, sw);
  EXPECT_LE(t.bottom, sh);
  // Eight readings do not fit one readable line: the text goes on in further lines, not cut.
  EXPECT_GE(t.height(), 3 * 12) << t.width() << "x" << t.height();
  screenshot("quellix-tray-docked.png");
  // No position is given: the click lands where the pointer was left, on the icon.
  run({"xdotool", "click", "1"});
  ASSERT_TRUE(until([&] { return f.Visible() && viewable(f.Handle()); }));
  EXPECT_TRUE(until([&] { return findicon() == 0; })) << "the icon stays only while the window is hidden";
  // Hidden again: back in the tray.
  f.Hide();
  EXPECT_TRUE(until([&] { return docked(findicon()); }));
}

// The tray icon's tip at scale 2: its text drawn at twice its size, its margins and border
// twice as wide, so the whole tip is twice as large.
TEST_F(XFramework, AtScaleTwoTheTrayTipIsTwiceAsLarge) {
  startwm();
  starttray();
  writeprofile({"visible,0"});
  // Puts the scale back when the test is left, also when a failed ASSERT returns early. The scale
  // belongs to the whole program, so later tests would otherwise run at 2.
  struct tback {
    ~tback() { setdisplayscale(1); }
  } back;
  // Indexed by the scale itself, 1 or 2, so slot 0 is not filled.
  trect tips[3];
  int borders[3] = {};
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    // Set before the form is made, so that the form and its icon are built at this scale from the
    // start.
    setdisplayscale(s);
    txform f;
    f.traytiptext = "Quellix CPU 12% メモリ 340MB";
    f.StartUp();
    Window icon = 0;
    ASSERT_TRUE(until([&] { return docked(icon = findicon()); })) << "icon did not dock";
    pump(0.3);
    trect r = screenrect(icon);
    run({"xdotool", "mousemove", std::to_string(r.left + r.width() / 2), std::to_string(r.top + r.height() / 2)});
    Window tipw = 0;
    ASSERT_TRUE(until([&] {
      std::vector<Window> found = overrides(d, 60);
      return (tipw = found.empty() ? 0 : found.back()) != 0;
    })) << "no tooltip";
    tips[s] = screenrect(tipw);
    // X does not count the border in a window's width and height, so it is read and compared on
    // its own.
    XWindowAttributes a{};
    XGetWindowAttributes(d, tipw, &a);
    borders[s] = a.border_width;
    if (s == 2) screenshot("quellix-tray-tip-scale2.png");
    // Away from the icon: the tip goes before the next copy's icon docks.
    run({"xdotool", "mousemove", "10", "400"});
    ASSERT_TRUE(until([&] { return overrides(d, 60).empty(); }));
  }
  EXPECT_EQ(borders[2], 2 * borders[1]);
  // Its text is measured at its larger size.
  EXPECT_NEAR(tips[2].width(), 2 * tips[1].width(), 6) << tips[1].width();
  EXPECT_NEAR(tips[2].height(), 2 * tips[1].height(), 4) << tips[1].height();
}

// Follows one form through the changes of its surroundings: with no tray a hidden window is
// iconified, because no icon could bring it back; once a tray comes it is withdrawn and its icon
// docks; when the tray ends it is iconified again.
TEST_F(XFramework, WithoutATrayTheWindowIsIconifiedUntilATrayStarts) {
  startwm();
  txform f;
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  f.Hide();
  ASSERT_TRUE(until([&] { return wmstate(w) == IconicState; }))
      << "not iconified: state " << wmstate(w) << " tray " << desktop().hastray() << " iconified "
      << f.iconifiedfortray() << " viewable " << viewable(w);
  // While iconified the window must be listed in the taskbar, since that is the way back to it.
  // Once it is restored, the skip state returns.
  EXPECT_FALSE(hasstate(w, "_NET_WM_STATE_SKIP_TASKBAR"));
  // A taskbar activates the window: it comes back, and our form knows it.
  XEvent e = clientmessage(w, atom("_NET_ACTIVE_WINDOW"), {2});
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  ASSERT_TRUE(until([&] { return f.Visible() && viewable(w); })) << "not restored";
  EXPECT_TRUE(until([&] { return hasstate(w, "_NET_WM_STATE_SKIP_TASKBAR"); }));
  f.Hide();
  ASSERT_TRUE(until([&] { return wmstate(w) == IconicState; }));
  starttray();
  EXPECT_TRUE(until([&] { return docked(findicon()); })) << "icon did not dock when the tray came";
  // With the icon in the tray the window is no longer iconified but really hidden, and the form
  // drops its note of having been iconified.
  EXPECT_TRUE(until([&] { return wmstate(w) == WithdrawnState; }));
  EXPECT_FALSE(f.iconifiedfortray());
  // The tray ends while the window is hidden: iconified again, then docked in the next tray.
  stoptray();
  EXPECT_TRUE(until([&] { return wmstate(w) == IconicState; }));
  starttray();
  EXPECT_TRUE(until([&] { return docked(findicon()); }));
  run({"xdotool", "mousemove", "0", "0"});
  // Measured anew, because the icon now sits in a tray that was started a moment ago.
  trect r = screenrect(findicon());
  run({"xdotool", "mousemove", std::to_string(r.left + 5), std::to_string(r.top + 5), "click", "1"});
  EXPECT_TRUE(until([&] { return f.Visible() && viewable(w); }));
}

TEST_F(XFramework, TervoOutlineIsTheWindowsShape) {
  startwm();
  txform f("", true);
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  pump(0.2);
  // A fixed size makes the outline predictable: the pixel loops and the points checked below are
  // written for 120 by 40.
  f.SetBounds(f.Left(), f.Top(), 120, 40);
  // Waits for the server and the form to agree on the size, since the outline is worked out from
  // the form's idea of it.
  ASSERT_TRUE(until([&] { return screenrect(w).width() == 120 && f.Width() == 120; }));
  pump(0.2);
  ASSERT_EQ(f.Width(), 120);
  auto expected = f.OutlineRects();
  ASSERT_EQ(expected.size(), 5u);
  XSync(d, False);
  int count = 0, ordering = 0;
  XRectangle* got = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
  ASSERT_NE(got, nullptr);
  // The server may cut the same region into other rectangles than the form did, so the two lists
  // cannot be compared item by item. Instead each of the 120 x 40 = 4800 pixels is looked up in
  // both, and those found in just one are counted.
  auto inside = [](const std::vector<trect>& rs, int x, int y) {
    for (auto& r : rs)
      if (r.contains(x, y)) return true;
    return false;
  };
  std::vector<trect> shape;
  for (int i = 0; i < count; ++i) shape.push_back({got[i].x, got[i].y, got[i].x + got[i].width, got[i].y + got[i].height});
  XFree(got);
  int mismatches = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) mismatches += inside(shape, x, y) != inside(expected, x, y);
  EXPECT_EQ(mismatches, 0);
  EXPECT_FALSE(inside(shape, 60, 20));  // hollow
  EXPECT_TRUE(inside(shape, 10, 10));   // the label tab
  run({"hsetroot", "-solid", "#336699"});
  f.Repaint();
  pump(0.3);
  screenshot("quellix-tervo-outline.png");
}

TEST_F(XFramework, PlacementOffEveryMonitorOrGarbageComesBackOnScreen) {
  startwm();
  // The cases in order: beyond the right and bottom edges, beyond the left edge, a negative width
  // with a huge height, and values that are not numbers.
  struct tcase {
    std::vector<std::string> lines;
  } cases[] = {{{"left,5000", "top,3000"}}, {{"left,-4000", "top,200"}},
               {{"left,10", "top,10", "clientwidth,-50", "clientheight,999999999"}}, {{"left,x", "top,,"}}};
  // Each form is destroyed at the end of its round, and writeprofile then replaces the file, so
  // nothing saved by one case reaches the next.
  for (auto& c : cases) {
    writeprofile(c.lines);
    txform f;
    f.StartUp();
    Window w = f.Handle();
    ASSERT_TRUE(until([&] { return viewable(w); }));
    pump(0.1);
    trect r = screenrect(w);
    // On screen, and no larger than it.
    EXPECT_FALSE(intersectrect(r, {0, 0, 1024, 768}).empty()) << c.lines[0];
    EXPECT_GE(r.left, 0) << c.lines[0];
    EXPECT_GE(r.top, 0) << c.lines[0];
    EXPECT_LE(r.width(), 1024) << c.lines[0];
    EXPECT_LE(r.height(), 768) << c.lines[0];
    // 16 is also the minimum size the form announces in its size hints, so the negative width must
    // not get through.
    EXPECT_GE(r.width(), 16);
    EXPECT_GE(r.height(), 16);
  }
}

TEST_F(XFramework, WithoutAWindowManagerTheFormStillWorks) {
  writeprofile({"stayontop,1"});
  txform f;
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  // A parent that is the root shows that no window manager has framed the window; the exact
  // positions below depend on that.
  EXPECT_EQ(parentof(w), DefaultRootWindow(d));
  EXPECT_TRUE(hasstate(w, "_NET_WM_STATE_ABOVE"));  // there for a window manager that comes later
  trect start = screenrect(w);
  EXPECT_EQ(start.left, 100);
  sendkey(w, XK_Left, ControlMask | ShiftMask);
  // Control and Shift move by 4, so 100 becomes 96.
  EXPECT_TRUE(until([&] { return screenrect(w).left == 96; }));
  // No tray and no window manager: hidden, then the tray brings it back.
  f.Hide();
  // Only unmapping is expected: there is no window manager that could iconify the window.
  EXPECT_TRUE(until([&] { return !viewable(w); }));
  starttray();
  Window icon = 0;
  ASSERT_TRUE(until([&] { return docked(icon = findicon()); }));
  trect r = screenrect(icon);
  EXPECT_EQ(r.width(), 22) << "the notification area sized the icon";
  run({"xdotool", "mousemove", std::to_string(r.left + 5), std::to_string(r.top + 5), "click", "1"});
  EXPECT_TRUE(until([&] { return f.Visible() && viewable(w); }));
  // A window manager that starts now finds the states we asked for.
  startwm();
  EXPECT_TRUE(until([&] { return parentof(w) != DefaultRootWindow(d) && hasstate(w, "_NET_WM_STATE_ABOVE"); }));
}

// The states have to be there for the second window manager too, and the form must stay visible
// throughout, although the frame around it goes and a new one comes.
TEST_F(XFramework, WindowManagerRestartKeepsTheStates) {
  startwm();
  writeprofile({"stayontop,1"});
  txform f;
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w) && hasstate(w, "_NET_WM_STATE_ABOVE"); }));
  stopwm();
  startwm();
  EXPECT_TRUE(until([&] {
    return parentof(w) != DefaultRootWindow(d) && hasstate(w, "_NET_WM_STATE_ABOVE") &&
           hasstate(w, "_NET_WM_STATE_SKIP_TASKBAR");
  }));
  EXPECT_TRUE(viewable(w));
  EXPECT_TRUE(f.Visible());
}
}  // namespace

namespace {
// Counts the notices of changed settings. The base is not called, so a notice has no other effect
// in these tests.
struct tcountingform : txform {
  int changes = 0;
  void SettingsChanged() override { ++changes; }
};

TEST_F(XFramework, WallpaperAndWorkAreaChangesReachSettingsChanged) {
  startwm();
  tcountingform f;
  f.StartUp();
  ASSERT_TRUE(until([&] { return viewable(f.Handle()); }));
  pump(0.2);
  // Taken after a pause, so that notices from the start-up are not mistaken for the one the
  // wallpaper causes.
  int before = f.changes;
  run({"hsetroot", "-solid", "#336699"});
  ASSERT_TRUE(until([&] { return f.changes > before; })) << "no notice of the new wallpaper";
  before = f.changes;
  // The hint holds x, y, width and height, so 30 + 738 = 768 reaches the bottom of the screen. The
  // array is of long because Xlib expects longs for format 32.
  long area[4] = {0, 30, 1024, 738};
  XChangeProperty(d, DefaultRootWindow(d), atom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 4);
  XFlush(d);
  EXPECT_TRUE(until([&] { return f.changes > before; })) << "no notice of the new work area";
  // An unrelated root property is no change of settings.
  pump(0.2);
  // Taken anew after a pause, so that a late notice of the work area is not blamed on the
  // unrelated property.
  before = f.changes;
  XChangeProperty(d, DefaultRootWindow(d), atom("QUELLIX_TEST_UNRELATED"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 1);
  pump(0.3);
  EXPECT_EQ(f.changes, before);
}

TEST_F(XFramework, MonitorsComeFromRandrWithTheirWorkAreas) {
  startwm();
  tcountingform f;
  f.StartUp();
  ASSERT_TRUE(until([&] { return viewable(f.Handle()); }));
  long area[4] = {0, 30, 1024, 738};
  XChangeProperty(d, DefaultRootWindow(d), atom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 4);
  XSync(d, False);
  // The root property is set on the test's connection and the program learns of it through its
  // own, so its list of monitors follows a little later.
  ASSERT_TRUE(until([&] { return !desktop().monitors().empty() && desktop().monitors()[0].workarea.top == 30; }));
  auto monitors = desktop().monitors();
  EXPECT_EQ(monitors[0].bounds, (trect{0, 0, 1024, 768}));
  EXPECT_EQ(monitors[0].workarea, (trect{0, 30, 1024, 768}));
  pump(0.2);
  int before = f.changes;
  // A second monitor over the right half of the screen comes, then goes again.
  XRRMonitorInfo* m = XRRAllocateMonitor(d, 0);
  m->name = atom("QUELLIX-RIGHT");
  m->x = 512;
  m->y = 0;
  m->width = 512;
  m->height = 768;
  m->mwidth = 135;
  m->mheight = 203;
  XRRSetMonitor(d, DefaultRootWindow(d), m);
  XFree(m);
  XSync(d, False);
  ASSERT_TRUE(until([&] {
    for (auto& mon : desktop().monitors())
      if (mon.bounds == trect{512, 0, 1024, 768}) return true;
    return false;
  })) << "the new monitor is not reported";
  EXPECT_TRUE(until([&] { return f.changes > before; })) << "no notice of the new monitor";
  // The server is shared by the tests of this program and outlives each of them, so the monitor
  // must not be left behind.
  XRRDeleteMonitor(d, DefaultRootWindow(d), atom("QUELLIX-RIGHT"));
  XSync(d, False);
  EXPECT_TRUE(until([&] {
    for (auto& mon : desktop().monitors())
      if (mon.bounds == trect{512, 0, 1024, 768}) return false;
    return true;
  }));
}

// With no window manager to hand the move to, the form has to follow the pointer itself.
TEST_F(XFramework, WithoutAWindowManagerTheFormMovesItselfUnlessLocked) {
  txform f;
  f.OnMouseDown = [&](tobject*, tmousebutton, tshiftstate, int, int) { f.BeginMove(); };
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  // The minimum size the window manager would be told.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, w, &hints, &supplied));
  EXPECT_EQ(hints.min_width, 16);
  EXPECT_EQ(hints.min_height, 16);
  trect start = screenrect(w);
  // Presses at 50,20 inside the window, moves in two steps and lets go. The pauses let the form
  // handle the press and each step before the next one comes. The point is worked out from start,
  // so the window must still be there when the drag begins.
  auto drag = [&](int dx, int dy) {
    int x = start.left + 50, y = start.top + 20;
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    pump(0.1);
    run({"xdotool", "mousemove", std::to_string(x + dx / 2), std::to_string(y + dy / 2)});
    pump(0.1);
    run({"xdotool", "mousemove", std::to_string(x + dx), std::to_string(y + dy)});
    pump(0.1);
    run({"xdotool", "mouseup", "1"});
    pump(0.2);
  };
  // The locked drag comes first: it leaves the window at start, where the second drag expects to
  // find it.
  f.lockmove = true;
  drag(40, 30);
  EXPECT_EQ(screenrect(w), start);
  f.lockmove = false;
  drag(40, 30);
  EXPECT_TRUE(until([&] { return screenrect(w).left == start.left + 40 && screenrect(w).top == start.top + 30; }))
      << screenrect(w).left << "," << screenrect(w).top;
}

// Another client may set the root's list of supported hints in any form: only a list of atoms
// (format 32) names a window manager's move, so without one the form still moves itself.
TEST_F(XFramework, ASupportedListOfTheWrongFormOrTypeNamesNoWindowManagerMove) {
  txform f;
  f.OnMouseDown = [&](tobject*, tmousebutton, tshiftstate, int, int) { f.BeginMove(); };
  f.StartUp();
  Window w = f.Handle();
  ASSERT_TRUE(until([&] { return viewable(w); }));
  // The move hint's atom as the bytes or shorts of a long, as an over-read would take them.
  unsigned long moveresize = atom("_NET_WM_MOVERESIZE");
  // The number of items is chosen so that each property covers the atom: on a 64-bit system 8
  // items of format 8 or 4 of format 16 make up the 8 bytes of a long. The last case has the right
  // format but the wrong type.
  struct tcase {
    const char* what;
    Atom type;
    int format;
    int items;
  } cases[] = {{"format 8", XA_ATOM, 8, int(sizeof(long))},
               {"format 16", XA_ATOM, 16, int(sizeof(long) / 2)},
               {"a CARDINAL", XA_CARDINAL, 32, 1}};
  for (const tcase& c : cases) {
    XChangeProperty(d, DefaultRootWindow(d), atom("_NET_SUPPORTED"), c.type, c.format, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&moveresize), c.items);
    XSync(d, False);
    // Measured in each round, because the round before has moved the window by 30,20.
    trect start = screenrect(w);
    int x = start.left + 50, y = start.top + 20;
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    pump(0.1);
    run({"xdotool", "mousemove", std::to_string(x + 30), std::to_string(y + 20)});
    EXPECT_TRUE(until([&] { return screenrect(w).left == start.left + 30 && screenrect(w).top == start.top + 20; }))
        << c.what << ": " << screenrect(w).left << "," << screenrect(w).top;
    run({"xdotool", "mouseup", "1"});
    pump(0.1);
  }
  // A root property stays after the test, so it is taken away before another test asks what the
  // window manager supports.
  XDeleteProperty(d, DefaultRootWindow(d), atom("_NET_SUPPORTED"));
  XSync(d, False);
}

// A window manager that moves its frame without a word to the client: a real click tells the
// form its place (the context menu opens at the pointer), and the place saved is the real one.
TEST_F(XFramework, AFrameMovedUntoldIsFoundByAClickAndBeforeSaving) {
  // This window manager runs inside the test and hides the fixture's member of the same name. It
  // does its work when its pump is called, so the waits from here on go through pumped.
  tquietwm wm;
  ASSERT_TRUE(wm.running());
  tfakemenuhost menus;
  // Made with new so that the test can choose when the form ends, and read the saved profile after
  // that.
  auto* f = new txform;
  tpopupmenu menu(nullptr);
  f->PopupMenu = &menu;
  f->StartUp();
  Window w = f->Handle();
  auto pumped = [&](const std::function<bool()>& pred) {
    return until([&] {
      wm.pump();
      return pred();
    });
  };
  ASSERT_TRUE(pumped([&] { return viewable(w) && parentof(w) != DefaultRootWindow(d); }));
  Window frame = parentof(w);
  // Moves the frame and waits until the client window is at the same point on the screen; the
  // frame adds no offset here. The pause gives the form time to hear of the move, which the check
  // after the first call shows it does not.
  auto moveframe = [&](int x, int y) {
    XMoveWindow(d, frame, x, y);
    EXPECT_TRUE(pumped([&] { return screenrect(w).left == x && screenrect(w).top == y; }));
    pump(0.1);
  };
  moveframe(300, 250);
  ASSERT_NE(f->Left(), 300) << "the form was told of the move: this test shows nothing";
  // 350,270 is the point 50,20 within the window at 300,250. A form that still believed in 100,100
  // would open its menu at 150,120.
  run({"xdotool", "mousemove", "350", "270", "click", "3"});
  ASSERT_TRUE(pumped([&] { return !menus.popups.empty(); }));
  EXPECT_EQ(menus.popups[0].x, 350);
  EXPECT_EQ(menus.popups[0].y, 270);
  EXPECT_EQ(f->Left(), 300);
  EXPECT_EQ(f->Top(), 250);
  // Asked for (before a menu opens by key at the corner), the place comes from the server.
  moveframe(380, 200);
  f->refreshplace();
  EXPECT_EQ(f->Left(), 380);
  EXPECT_EQ(f->Top(), 200);
  // Moved once more, with no click and no refresh after it, so the right numbers in the file show
  // that saving asks for the place itself.
  moveframe(420, 330);
  delete f;
  std::ifstream in(dir / "profile" / "profile_x11form", std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The line end is part of the search, so a longer number such as 4200 would not match.
  EXPECT_NE(saved.find("left,420\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("top,330\r\n"), std::string::npos) << saved;
}
}  // namespace

namespace {
// A notification area of the test's own that asks for a 32-bit alpha visual, as composited panels do.
TEST_F(XFramework, IconTakesTheAlphaVisualANotificationAreaAsksFor) {
  XVisualInfo want{};
  want.depth = 32;
  want.c_class = TrueColor;
  int count = 0;
  XVisualInfo* info = XGetVisualInfo(d, VisualDepthMask | VisualClassMask, &want, &count);
  if (!info || count == 0) GTEST_SKIP() << "no 32-bit visual on this server";
  // The visual belongs to the connection and not to the list, so it can still be used once the
  // list is freed.
  Visual* argb = info[0].visual;
  VisualID id = info[0].visualid;
  XFree(info);
  Window root = DefaultRootWindow(d);
  XSetWindowAttributes a{};
  // A window whose depth differs from its parent's needs a colormap for its visual and a border
  // pixel of its own; without them the server refuses to create it.
  a.colormap = XCreateColormap(d, root, argb, AllocNone);
  a.background_pixel = 0;
  a.border_pixel = 0;
  Window tray = XCreateWindow(d, root, 0, 0, 100, 30, 0, 32, InputOutput, argb,
                              CWColormap | CWBackPixel | CWBorderPixel, &a);
  unsigned long visual = id;
  // Set before the selection is taken, so that the visual is there as soon as the program finds
  // the tray.
  XChangeProperty(d, tray, atom("_NET_SYSTEM_TRAY_VISUAL"), XA_VISUALID, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&visual), 1);
  XSelectInput(d, tray, SubstructureNotifyMask);
  XMapWindow(d, tray);
  XSetSelectionOwner(d, atom("_NET_SYSTEM_TRAY_S0"), tray, CurrentTime);
  // The announcement a new selection owner makes: a time, the selection and the owner's window,
  // sent to the root for clients that listen for structure changes. It tells a running program
  // that a tray has come.
  XEvent m = clientmessage(root, atom("MANAGER"), {CurrentTime, long(atom("_NET_SYSTEM_TRAY_S0")), long(tray)});
  XSendEvent(d, root, False, StructureNotifyMask, &m);
  XSync(d, False);
  ASSERT_TRUE(until([] { return desktop().hastray(); }));

  writeprofile({"visible,0"});
  txform f;
  f.StartUp();
  // The dock request: opcode 0 naming the icon window.
  Window icon = 0;
  ASSERT_TRUE(until([&] {
    XEvent e;
    // Takes the client messages off the queue until none is left, so other messages to the tray do
    // not get in the way.
    while (XCheckTypedWindowEvent(d, tray, ClientMessage, &e))
      if (e.xclient.message_type == atom("_NET_SYSTEM_TRAY_OPCODE") && e.xclient.data.l[1] == 0)
        icon = Window(e.xclient.data.l[2]);
    return icon != 0;
  })) << "no dock request";
  XWindowAttributes ia;
  ASSERT_TRUE(XGetWindowAttributes(d, icon, &ia));
  EXPECT_EQ(ia.depth, 32);
  // The test now does the tray's part: it takes the icon into its window and maps it.
  XReparentWindow(d, icon, tray, 4, 4);
  XMapWindow(d, icon);
  XSync(d, False);
  // Waits for the server's view and the form's own, since the form learns of its docking by
  // events.
  ASSERT_TRUE(until([&] { return viewable(icon) && f.trayicondata->docked(); }));
  pump(0.2);
  XImage* img = XGetImage(d, icon, 0, 0, 22, 22, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  // 6,11 is left of the middle and off the needle's diagonal. If the 16-pixel image sits centred
  // in 22, with 3 pixels on each side, this is its pixel 3,8, well inside the disc: 81 + 1 = 82.
  // The corner lies outside it.
  unsigned long middle = XGetPixel(img, 6, 11), corner = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  EXPECT_EQ(middle >> 24, 0xFFu);                  // the disc, opaque
  EXPECT_EQ((middle >> 8) & 0xFF, 0xC0u);          // its green
  EXPECT_EQ(corner >> 24, 0u);                     // clear around it
  // Ends the tray as a real one would. Destroying its window also destroys the windows inside it,
  // the icon among them, and the form has to notice that it is no longer docked.
  XSetSelectionOwner(d, atom("_NET_SYSTEM_TRAY_S0"), None, CurrentTime);
  XDestroyWindow(d, tray);
  XSync(d, False);
  EXPECT_TRUE(until([&] { return !f.trayicondata->docked(); }));
}
}  // namespace

namespace {
TEST_F(XFramework, ExceptionReportIsAModalBoxAndTheProgramGoesOn) {
  startwm();
  application()->setTitle("Quellix");
  txform f;
  f.setname("mainform");
  f.StartUp();
  ASSERT_TRUE(until([&] { return viewable(f.Handle()); }));
  std::string shot = (dir.parent_path() / "quellix-exception-report.png").string();
  // While the box waits: a picture of it, then Enter on it.
  pid_t helper = startquiet({"sh", "-c",
                        "sleep 1.5; import -window root '" + shot +
                            "'; for i in 1 2 3 4 5 6 7 8 9 10; do "
                            "w=$(xdotool search --name 'Exception in' | head -1); [ -z \"$w\" ] && break; "
                            "xdotool windowactivate --sync $w key Return; sleep 0.5; done"});
  ASSERT_GT(helper, 0);
  // A box nobody closes must not hold the test run forever.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::fprintf(stderr, "the message box was never closed\n");
    std::_Exit(1);
  }).detach();
  bool after = false;
  // Returns only after the box is closed. If the exception got out of the call, the test would
  // fail here and the lines after it would not run.
  guardedcall(&f, [] { throw std::runtime_error("a fault in a handler"); });
  after = true;
  EXPECT_TRUE(after);
  EXPECT_TRUE(until([&] { return hasended(helper); }, 10));
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_TRUE(viewable(f.Handle()));
}
}  // namespace
