/*
 * Checks playelement, which turns an element string into a beep or a run of wave files, and
 * cpureleasedtick, which plays an element when the CPU position falls after a long spell at 100.
 * The fake sound device logs the calls, so the tests see both the result returned and what reached
 * the device, in order. Wave files are small stubs in a fixture tree. The tick counter belongs to
 * the caller and has to be carried from one call to the next.
 */
#include "gauge/panelevents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake/fakesound.h"
#include "support/fixturetree.h"

namespace fs = std::filesystem;

namespace {

class playelementtest : public ::testing::Test {
 protected:

  std::string makefile(const std::string& name) {
    std::string path = (dir / name).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before an element names it.
    std::ofstream(path) << "RIFF";
    return path;
  }

  tfixturetree tree{"events"};
  // Has to stay below tree: members are initialised in the order declared.
  fs::path dir = tree.dir();
  tfakesounddevice sound;
};

TEST_F(playelementtest, BeepIsExactAndCaseSensitive) {
  EXPECT_TRUE(playelement("beep"));
  EXPECT_EQ(sound.log, std::vector<std::string>{"beep"});

  sound.log.clear();
  // "Beep" is a file name; none exists in the working folder.
  EXPECT_FALSE(playelement("Beep"));
  EXPECT_FALSE(playelement(" beep"));
  EXPECT_TRUE(sound.log.empty());
}

TEST_F(playelementtest, BeepSucceedsEvenWithoutOutput) {
  sound.hasoutput = false;
  EXPECT_TRUE(playelement("beep"));
}

TEST_F(playelementtest, EmptyOrMissingFilesPlayNothing) {
  EXPECT_FALSE(playelement(""));
  EXPECT_FALSE(playelement((dir / "none.wav").string()));
  EXPECT_FALSE(playelement((dir / "a.wav").string() + "+" + (dir / "b.wav").string()));
  EXPECT_FALSE(playelement("+"));
  EXPECT_TRUE(sound.log.empty());
}

TEST_F(playelementtest, JoinedFilesPlayInOrderSkippingMissing) {
  std::string a = makefile("a.wav"), c = makefile("c.wav");
  std::string b = (dir / "b.wav").string();
  EXPECT_TRUE(playelement(a + "+" + b + "+" + c));
  EXPECT_EQ(sound.log, (std::vector<std::string>{"play " + a, "play " + c}));
}

TEST_F(playelementtest, FoldersAreNotWaveFiles) {
  fs::create_directories(dir / "sub.wav");
  EXPECT_FALSE(playelement((dir / "sub.wav").string()));
  EXPECT_TRUE(sound.log.empty());
}

TEST_F(playelementtest, ResultIsThatOfTheLastPlay) {
  std::string a = makefile("a.wav"), b = makefile("b.wav");
  sound.failing = {b};
  // The failure of b decides the result only when b comes last; in the other order the later
  // success of a hides it.
  EXPECT_FALSE(playelement(a + "+" + b));
  EXPECT_TRUE(playelement(b + "+" + a));
  // A missing last name does not count as a play call.
  EXPECT_TRUE(playelement(a + "+" + (dir / "gone.wav").string()));
  sound.failing = {a};
  EXPECT_FALSE(playelement(a));
}

TEST_F(playelementtest, AtMostTwentyFourFilesArePlayed) {
  std::string a = makefile("a.wav");
  std::string element = a;
  // Adds 29 names to the first, 30 in all; the six beyond 24 are dropped and the result is still
  // true.
  for (int i = 1; i < 30; ++i) element += "+" + a;
  EXPECT_TRUE(playelement(element));
  EXPECT_EQ(sound.log.size(), 24u);
}

TEST_F(playelementtest, NoOutputMakesPlayingFail) {
  std::string a = makefile("a.wav");
  sound.hasoutput = false;
  EXPECT_FALSE(playelement(a));
  EXPECT_EQ(sound.log.size(), 1u);
}

// Feeds a run of CPU positions through the system tick; returns the ticks at
// which the event fired.
std::vector<int> firings(const std::vector<int>& positions, tfakesounddevice& sound) {
  std::vector<int> fired;
  std::int32_t ticks = 0;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (cpureleasedtick(positions[i], ticks, "beep")) fired.push_back(int(i));
  (void)sound;
  return fired;
}

TEST(cpureleasedevent, NeedsNineFullTicksThenOneBelow) {
  tfakesounddevice sound;
  std::vector<int> eight(8, 100), nine(9, 100);
  eight.push_back(99);
  nine.push_back(99);
  EXPECT_TRUE(firings(eight, sound).empty());
  EXPECT_TRUE(sound.log.empty());
  EXPECT_EQ(firings(nine, sound), std::vector<int>{9});
  EXPECT_EQ(sound.log, std::vector<std::string>{"beep"});
}

TEST(cpureleasedevent, FiresOncePerSpellAndCountsFromZeroAgain) {
  tfakesounddevice sound;
  // Indexes 0 to 9 are full, so 50 at index 10 fires and 40 does not. The eight at 12 to 19 end
  // with -1 at 20 without firing; the twelve at 21 to 32 let the 0 at 33 fire.
  std::vector<int> run(10, 100);
  run.insert(run.end(), {50, 40});
  run.insert(run.end(), 8, 100);  // too short
  run.push_back(-1);              // "Unknown" is below full load too
  run.insert(run.end(), 12, 100);
  run.push_back(0);
  EXPECT_EQ(firings(run, sound), (std::vector<int>{10, 33}));
  EXPECT_EQ(sound.log.size(), 2u);
}

TEST(cpureleasedevent, CounterResetsAndEmptyElementIsSilent) {
  tfakesounddevice sound;
  std::int32_t ticks = 0;
  for (int i = 0; i < 20; ++i) cpureleasedtick(100, ticks, "");
  EXPECT_EQ(ticks, 20);
  // The event is reported even with nothing to play, and the count, which ran past nine to 20,
  // starts over.
  EXPECT_TRUE(cpureleasedtick(3, ticks, ""));
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(sound.log.empty());
}

}  // namespace
