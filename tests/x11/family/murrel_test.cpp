// The log console as members meet it: lines written with writelog from this
// process arrive at murrel in another, busy slots drop lines, garbage in its
// blocks or messages harms nobody, and it ends cleanly when told to.
#include <cstring>
#include <filesystem>
#include <memory>

#include "familytest.h"
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include "platform/os/sharedmemory.h"
#include "support/x11/xvfb.h"
#include "support/x11/askclose.h"

namespace {

// Each test drives a murrel process of its own from outside: lines go in through the shared blocks
// and slot windows, and what the console took comes back as printed lines through readline.
class Murrel : public ::testing::Test {
 protected:
  // The order matters: connectlogconsole reads the blocks, so it must follow publishedwindow,
  // which waits until the handle names a real window. Connected earlier, this process would know
  // no slots and its lines would go nowhere.
  void SetUp() override {
    console = std::make_unique<ttoolprocess>("murrel", std::vector<std::string>{"--print"});
    ASSERT_TRUE(console->started());
    window = publishedwindow("MurrelHWnd");
    ASSERT_NE(window, 0u) << console->errortext(0.2);
    connectlogconsole();
  }
  // Runs after a failed SetUp too, hence the checks. Waiting for the exit keeps the next test's
  // murrel from finding this one still in charge and ending with code 1.
  void TearDown() override {
    if (console && console->running()) {
      console->signal(SIGTERM);
      console->wait();
    }
  }
  // A slot window's caption carries the line; an empty caption marks the slot as free.
  std::string slottext(int i) {
    return windowsystem().getwindowtext(hwnd(logconsolestate().slots[std::size_t(i)]));
  }
  void write(const std::string& line) {
    writelog(line);
    flushx();
  }

  std::unique_ptr<ttoolprocess> console;
  hwnd window = 0;
};

TEST_F(Murrel, PublishesItsWindowAndTwelveSlotWindows) {
  EXPECT_EQ(hwnd(logconsolestate().console), window);
  for (int i = 0; i < logconsoleslots; ++i) {
    hwnd slot = hwnd(logconsolestate().slots[std::size_t(i)]);
    EXPECT_TRUE(windowsystem().iswindow(slot)) << "slot " << i;
    EXPECT_NE(slot, window);
    EXPECT_EQ(slottext(i), "") << "slot " << i;
  }
}

TEST_F(Murrel, LinesFromAnotherProcessArriveInOrderAndFreeTheirSlots) {
  const std::vector<std::string> lines = {"{Test} - Boot up", "{Test} - 二番目の行", "{Test} - third"};
  for (const auto& l : lines) write(l);
  for (const auto& l : lines) EXPECT_EQ(console->readline(), l);
  // A printed line does not prove that its slot is empty yet, so the captions are polled until one
  // pass finds all of them empty.
  EXPECT_TRUE(eventually([&] {
    for (int i = 0; i < logconsoleslots; ++i)
      if (!slottext(i).empty()) return false;
    return true;
  })) << "a slot was not emptied";
}

TEST_F(Murrel, ManyLinesInARowAllArriveWhileTheConsoleKeepsUp) {
  // Reading each line back before writing the next keeps the slots from filling up, so a line
  // missing here is not one dropped for want of a slot.
  for (int i = 0; i < 40; ++i) {
    write("{Test} - line " + std::to_string(i));
    ASSERT_EQ(console->readline(), "{Test} - line " + std::to_string(i));
  }
}

TEST_F(Murrel, AllSlotsBusyDropsTheLineAndPostsNothing) {
  // The captions are set without a message, so murrel has no cause to read them and the slots stay
  // taken.
  for (int i = 0; i < logconsoleslots; ++i)
    ASSERT_TRUE(windowsystem().setwindowtext(hwnd(logconsolestate().slots[std::size_t(i)]), "busy " + std::to_string(i)));
  flushx();
  write("{Test} - dropped");
  // A message for any slot would make murrel print that slot's "busy" text and empty it.
  ASSERT_TRUE(windowsystem().setwindowtext(hwnd(logconsolestate().slots[5]), ""));
  write("{Test} - after");
  // Slot 5 is the only free one, so this line must travel through it. That it is the first line
  // printed shows that the dropped one caused no output before it.
  EXPECT_EQ(console->readline(), "{Test} - after");
  for (int i = 0; i < logconsoleslots; ++i) {
    if (i == 5) continue;
    EXPECT_EQ(slottext(i), "busy " + std::to_string(i)) << "slot " << i;
  }
  EXPECT_EQ(console->readline(0.3), std::nullopt);
}

TEST_F(Murrel, ASecondConsoleLeavesTheFirstInCharge) {
  ttoolprocess second("murrel", {"--print"});
  EXPECT_EQ(second.wait(), 1);
  EXPECT_EQ(second.errortext(), "murrel: another log console runs already (window " + std::to_string(window) + ")\n");
  // Read only after the second console has exited, so that neither its start nor its cleanup can
  // have changed the block unnoticed.
  EXPECT_EQ(readhandleblock("MurrelHWnd"), std::int64_t(window));
  write("{Test} - to the first");
  EXPECT_EQ(console->readline(), "{Test} - to the first");
}

TEST_F(Murrel, OddMessagesAreIgnored) {
  // No such slot, an empty slot, a slot number past 32 bits' sign: nothing to read, nothing shown.
  for (long wparam : {99L, 3L, -1L}) {
    // Built by hand because writelog would only name a slot it had just filled.
    XEvent e = clientmessage(Window(window), XInternAtom(xdisplay(), "_VANTOR_MESSAGE", False), {FM_LOGLINE, wparam});
    XSendEvent(xdisplay(), Window(window), False, NoEventMask, &e);
  }
  flushx();
  // Messages from one connection arrive in order, so when this line is printed first, the three
  // odd ones have been handled and printed nothing.
  write("{Test} - still here");
  EXPECT_EQ(console->readline(), "{Test} - still here");
}

TEST_F(Murrel, GarbageInItsBlocksLeavesWritersAndTheConsoleUnharmed) {
  // Another process scribbles over both blocks: no NUL, no number.
  for (const char* name : {"MurrelHWnd", "MurrelFace"}) {
    auto block = tsharedmemory::open(name);
    ASSERT_TRUE(block);
    // Fills the block to its last byte, so a reader that looks for a terminator must stop at the
    // block's size.
    std::memset(block->data(), 'x', block->size());
  }
  connectlogconsole();
  // An entry that cannot be read as a handle becomes -1, for the console as for each slot.
  EXPECT_EQ(logconsolestate().console, -1);
  for (auto s : logconsolestate().slots) EXPECT_EQ(s, -1);
  write("{Test} - nowhere");
  EXPECT_EQ(console->readline(0.3), std::nullopt);
  EXPECT_TRUE(console->running());

  // Half garbage: the console's handle and a face with holes; only well-formed slots are used.
  auto hwndblock = tsharedmemory::open("MurrelHWnd");
  auto faceblock = tsharedmemory::open("MurrelFace");
  ASSERT_TRUE(hwndblock && faceblock);
  std::string h = std::to_string(window);
  // The extra byte copies the terminator, which ends the number before the x bytes still filling
  // the rest of the block.
  std::memcpy(hwndblock->data(), h.c_str(), h.size() + 1);
  // In turn: no number, an empty entry, a negative one, one too large for 64 bits, and a
  // well-formed number 100000 above the console's own handle. None may receive the line.
  std::string face = "abc,,-5,99999999999999999999999," + std::to_string(window + 100000);
  std::memcpy(faceblock->data(), face.c_str(), face.size() + 1);
  connectlogconsole();
  write("{Test} - no slot");
  EXPECT_EQ(console->readline(0.3), std::nullopt);
  EXPECT_TRUE(console->running());
}

// The console's picture, to compare views of it.
std::vector<unsigned long> picture(hwnd w) {
  std::vector<unsigned long> px;
  XWindowAttributes a;
  // The size is asked for each time. A failure gives an empty picture, which the wait for a
  // settled view below does not accept.
  if (!XGetWindowAttributes(xdisplay(), Window(w), &a)) return px;
  XImage* img = XGetImage(xdisplay(), Window(w), 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return px;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return px;
}

TEST_F(Murrel, ScrollsBackWithWheelAndKeysAndReturnsToTheNewest) {
  for (int i = 0; i < 60; ++i) {
    write("{Test} - line " + std::to_string(i));
    ASSERT_TRUE(console->readline());
  }
  // The code is a button number or a keysym; a keysym is turned into this server's keycode, since
  // that is what key events carry. The zeroed event leaves the modifier state empty.
  auto press = [&](bool button, unsigned code) {
    XEvent e{};
    e.type = button ? ButtonPress : KeyPress;
    e.xany.display = xdisplay();
    e.xany.window = Window(window);
    if (button) {
      e.xbutton.button = code;
      e.xbutton.x = e.xbutton.y = 50;
      e.xbutton.same_screen = True;
    } else {
      e.xkey.keycode = XKeysymToKeycode(xdisplay(), code);
      e.xkey.same_screen = True;
    }
    // With an event mask given, the server delivers the event only to clients that selected that
    // kind on the window.
    XSendEvent(xdisplay(), Window(window), False, button ? ButtonPressMask : KeyPressMask, &e);
    flushx();
  };
  std::vector<unsigned long> newest;
  // A line can be printed before it is painted, so the view counts as settled when two pictures in
  // a row are equal. The first pass compares with an empty vector and cannot succeed; the second
  // can.
  ASSERT_TRUE(eventually([&] {
    auto p = picture(window);
    bool settled = !p.empty() && p == newest;
    newest = p;
    return settled;
  }));
  auto changesfrom = [&](const std::vector<unsigned long>& before) {
    return eventually([&] { return picture(window) != before; }, 2);
  };
  auto returnsto = [&](const std::vector<unsigned long>& view) {
    return eventually([&] { return picture(window) == view; }, 2);
  };
  struct {
    const char* what;
    bool button;
    unsigned back, forth;
  } table[] = {{"wheel", true, 4, 5}, {"arrows", false, XK_Up, XK_Down}, {"pages", false, XK_Prior, XK_Next},
               {"ends", false, XK_Home, XK_End}};
  // Each row starts at the newest lines and must return there exactly, so the rows do not depend
  // on each other.
  for (const auto& row : table) {
    press(row.button, row.back);
    EXPECT_TRUE(changesfrom(newest)) << row.what << ": the view did not move back";
    press(row.button, row.forth);
    EXPECT_TRUE(returnsto(newest)) << row.what << ": the view did not come back to the newest lines";
  }
  // Already at the newest: going further forth changes nothing.
  press(false, XK_Down);
  press(true, 5);
  write("{Test} - and one more");
  ASSERT_TRUE(console->readline());
  EXPECT_TRUE(changesfrom(newest)) << "a new line did not show";
}

TEST(MurrelStart, TakesOverGarbageBlocksLeftByACrashedConsole) {
  // Neither text leaves room for a terminator: of 257 bytes only 256 are copied. The first is all
  // digits, yet far too long for a handle. Holding the blocks in left matters, because blocks
  // whose holders have died open as none and the garbage would not be met.
  auto left = leaveconsoleblocks(std::string(256, '7'), std::string(256, ','));
  ASSERT_TRUE(left.hwndblock && left.faceblock);
  ttoolprocess console("murrel", {"--print"});
  hwnd window = publishedwindow("MurrelHWnd");
  ASSERT_NE(window, 0u);
  connectlogconsole();
  writelog("{Test} - taken over");
  flushx();
  EXPECT_EQ(console.readline(), "{Test} - taken over");
  console.signal(SIGTERM);
  EXPECT_EQ(console.wait(), 0);
}

struct tending {
  const char* how;
  int signal;  // 0: FM_TERMINATE broadcast by another member, -1: the window's close button
};

// GoogleTest finds this by its name and shows the way of ending instead of the struct's raw bytes.
void PrintTo(const tending& e, std::ostream* os) { *os << e.how; }

class MurrelEnds : public ::testing::TestWithParam<tending> {};

TEST_P(MurrelEnds, WithExitCodeZeroAndItsBlocksGone) {
  ttoolprocess console("murrel");
  hwnd window = publishedwindow("MurrelHWnd");
  ASSERT_NE(window, 0u);
  // A broadcast sent while the window manager is still framing the window would miss it, and the
  // console would never be told to end.
  ASSERT_TRUE(reachedbybroadcast(window));
  if (GetParam().signal > 0) {
    console.signal(GetParam().signal);
  } else if (GetParam().signal < 0) {
    askclose(xdisplay(), Window(window));
    flushx();
  } else {
    broadcastmessage(FM_TERMINATE, 0);
    flushx();
  }
  EXPECT_EQ(console.wait(), 0);
  // Starts as true so that only readhandleblock itself can turn it false.
  bool exists = true;
  readhandleblock("MurrelHWnd", &exists);
  EXPECT_FALSE(exists);
  readhandleblock("MurrelFace", &exists);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(windowsystem().iswindow(window));
}

// The suffix avoids the underscore of FM_TERMINATE, which GoogleTest advises against in test
// names: it becomes FmTerminate, while SIGTERM, SIGINT and CloseButton pass unchanged.
INSTANTIATE_TEST_SUITE_P(Family, MurrelEnds,
                         ::testing::Values(tending{"FM_TERMINATE", 0}, tending{"SIGTERM", SIGTERM},
                                           tending{"SIGINT", SIGINT}, tending{"CloseButton", -1}),
                         [](const auto& info) { return std::string(info.param.how).substr(0, 3) == "FM_"
                                                           ? std::string("FmTerminate")
                                                           : std::string(info.param.how); });

}  // namespace

namespace {

TEST(MurrelServer, ALostServerEndsItWithOneLineAndCodeOne) {
  // A display of its own that the test can take away.
  txvfb server("320x240x24");
  ASSERT_FALSE(server.display().empty());
  ttoolprocess console("murrel", {}, {"DISPLAY=" + server.display()});
  // Only the number is checked: publishedwindow would look for the window on this process's
  // server, while murrel's window lives on the other one.
  ASSERT_TRUE(eventually([] { return readhandleblock("MurrelHWnd") > 0; }));
  server.kill();
  EXPECT_EQ(console.wait(), 1);
  EXPECT_EQ(console.errortext(), "murrel: the connection to the X server was lost\n");
  // No destructor ran, yet its handles went with it: no peer may find a dead console.
  for (const char* name : {"MurrelHWnd", "MurrelFace"}) {
    bool exists = true;
    readhandleblock(name, &exists);
    EXPECT_FALSE(exists) << name;
    // Opening as none is not enough here, since a killed console's block does that as well; the
    // name itself must be gone from the system.
    EXPECT_FALSE(std::filesystem::exists("/dev/shm" + tsharedmemory::systemname(name))) << name;
  }
}

// Killed outright, the console leaves its names behind in the system, but they
// open as no block, and the next creator starts from a clean one.
TEST(MurrelKilled, ItsBlocksOpenAsNoneAndTheNextCreatorGetsThemZeroed) {
  {
    ttoolprocess console("murrel");
    ASSERT_TRUE(eventually([] { return readhandleblock("MurrelHWnd") > 0; }));
    // SIGKILL cannot be caught, so no cleanup of murrel's runs. The wait after it makes sure the
    // process is gone before its blocks are examined.
    console.signal(SIGKILL);
    console.wait();
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/shm" + tsharedmemory::systemname("MurrelHWnd")));
  bool exists = true;
  EXPECT_EQ(readhandleblock("MurrelHWnd", &exists), -1);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(tsharedmemory::open("MurrelFace"));
  // Creating under the leftover name must give zeroed bytes, not the dead console's handle, and
  // the name opens again while this holder lives.
  auto next = tsharedmemory::create("MurrelHWnd", 256);
  ASSERT_TRUE(next);
  for (std::size_t i = 0; i < next->size(); ++i) ASSERT_EQ(next->data()[i], 0) << "byte " << i;
  EXPECT_TRUE(tsharedmemory::open("MurrelHWnd"));
  next.reset();
  // Created and dropped at once to clear the leftover name, as the last holder takes the block
  // away with it.
  tsharedmemory::create("MurrelFace", 256).reset();
}

}  // namespace
