// The log console's window headless: what members hand over through its slot
// windows becomes its lines, and it keeps exactly its newest 2000.
#include "tools/murrel/murrelconsole.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fakewindowsystem.h"
#include "platform/fake/headlesswindow.h"
#include "platform/ui/windowsystem.h"
#include "util/systemhelpers.h"

namespace {

class murrelconsole : public ::testing::Test {
 protected:
  void SetUp() override { useheadlessforms(); }
  // As a member writes a line: the slot's caption, then FM_LOGLINE naming it.
  void hand(tmurrelconsole& console, hwnd slot, int index, const std::string& line) {
    ws.setwindowtext(slot, line);
    console.receivemessage(FM_LOGLINE, std::uintptr_t(index), 0);
  }
  tfakewindowsystem ws;
};

TEST_F(murrelconsole, KeepsExactlyItsNewest2000Lines) {
  tmurrelconsole console(nullptr, false);
  ASSERT_TRUE(console.publish());
  connectlogconsole();
  const hwnd slot = hwnd(logconsolestate().slots[3]);
  ASSERT_TRUE(ws.iswindow(slot));
  for (int i = 0; i < 2000; ++i) hand(console, slot, 3, "{Test} - line " + std::to_string(i));
  ASSERT_EQ(console.lines().size(), 2000u);
  EXPECT_NE(console.lines().front().find("  {Test} - line 0"), std::string::npos) << console.lines().front();
  for (int i = 2000; i < 2005; ++i) hand(console, slot, 3, "{Test} - line " + std::to_string(i));
  EXPECT_EQ(ws.getwindowtext(slot), "") << "the slot was not freed";
  ASSERT_EQ(console.lines().size(), 2000u);
  // Each line after its arrival time, "HH:MM:SS  ".
  EXPECT_EQ(console.lines().front().substr(8), "  {Test} - line 5");
  EXPECT_EQ(console.lines().back().substr(8), "  {Test} - line 2004");
  finalizesystemhelpers();
}

}  // namespace
