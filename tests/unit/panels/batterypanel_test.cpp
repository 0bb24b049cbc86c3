/*
 * Drives the battery panel with a faked power status and clock and reads back its title, value and
 * position. Display mode 0 shows the charge as a percentage; mode 1 shows a time estimated from
 * how long the level took to drop, counted down between readings. The clock and the power status
 * have to be set first, because the panel sees them only at its next reading or paint.
 */
#include "panels/batteryrestpanel.h"
#include "panelfixture.h"

namespace {

class battery : public panelfixture {
 protected:
  void setpower(int level, bool online) {
    sys.power.batterylifepercent = std::uint8_t(level);
    sys.power.aclinestatus = online ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  }
  void tick(tbatteryrestpanel* p, int seconds) {
    sys.advance(std::uint32_t(seconds) * 1000);
    // The flag picks the separators in the time text, colons when true and blanks when false, so
    // the expected text alternates from tick to tick.
    p->signal = !p->signal;
    p->UpdateReading();
  }
};

TEST_F(battery, NoBatteryInEitherMode) {
  setpower(255, true);
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  for (int mode : {0, 1}) {
    p->setdisplaymode(mode);
    p->Paint();
    EXPECT_EQ(p->Title(), "Battery");
    EXPECT_EQ(p->Value(), "Nothing.");
    EXPECT_EQ(p->Position(), 0);
  }
  sys.powerok = false;  // a failed query reads the same way
  p->Paint();
  EXPECT_EQ(p->Value(), "Nothing.");
}

TEST_F(battery, PercentageModeAndPowerTitles) {
  setpower(80, true);
  auto* early = newpanel<tbatteryrestpanel>("early");
  setpower(70, false);
  early->Paint();
  EXPECT_EQ(early->Title(), "Battery");  // before loading completed the title stays
  setpower(80, true);
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  p->setTitleColor(clNavy);
  p->Paint();
  EXPECT_EQ(p->Title(), "External");
  EXPECT_EQ(p->TitleColor(), clNavy);
  EXPECT_EQ(p->Value(), "Rest 80%");
  setpower(80, false);
  p->UpdateReading();
  EXPECT_EQ(p->Title(), "Internal");
  EXPECT_EQ(p->TitleColor(), clRed);
  EXPECT_FALSE(p->LastOnline);
}

// A full battery is a level like any other; only 255 (and anything above 100) is none.
TEST_F(battery, AFullBatteryIsALevel) {
  setpower(100, false);
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  p->Paint();
  EXPECT_EQ(p->Value(), "Rest 100%");
  EXPECT_EQ(p->Position(), 100);
  EXPECT_EQ(p->Title(), "Internal");
  setpower(101, false);
  p->Paint();
  EXPECT_EQ(p->Value(), "Nothing.");
}

TEST_F(battery, PercentageModePaintsOnlyOnChange) {
  setpower(80, true);
  auto* p = loadedpanel<tcounted<tbatteryrestpanel>>("batteryrestpanel");
  p->UpdateReading();
  // Taken after a first reading, so a paint that settles the 80 is not counted.
  int paints = p->paints;
  p->UpdateReading();
  EXPECT_EQ(p->paints, paints);
  setpower(79, true);
  p->UpdateReading();
  EXPECT_EQ(p->paints, paints + 1);
}

TEST_F(battery, TimeModeEstimatesAndCountsDown) {
  setpower(80, false);
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  p->setdisplaymode(1);
  EXPECT_EQ(p->Value(), "Wait.");  // no drop yet
  sys.advance(120'000);
  setpower(79, false);
  p->signal = true;
  p->UpdateReading();
  // One percent took 120 seconds and 79 are left: 79 * 120 = 9480 seconds, which is 2:38:00.
  EXPECT_EQ(p->RestSeconds, 79 * 120);
  EXPECT_EQ(p->Value(), "Rest 2:38:00");
  tick(p, 1);
  EXPECT_EQ(p->Value(), "Rest 2 37 59");
  tick(p, 1);
  EXPECT_EQ(p->Value(), "Rest 2:37:58");
  // Charging keeps the estimate and measures again from there.
  setpower(85, false);
  // The level rose from 79 to 85, so the countdown starts again from the full 9480 seconds instead
  // of going on from 2:37:58.
  tick(p, 1);
  EXPECT_EQ(p->RestSeconds, 9480);
  EXPECT_EQ(p->Value(), "Rest 2 38 00");
  // The estimate used up while charge is left: the last text stays.
  sys.advance(9480'000);
  p->UpdateReading();
  EXPECT_EQ(p->Value(), "Rest 2 38 00");
  setpower(85, true);
  p->UpdateReading();
  EXPECT_EQ(p->Value(), "Infinite.");
}

TEST_F(battery, TimeModeEmptyAndWait) {
  setpower(0, false);
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  p->setdisplaymode(1);
  // The mode change refreshes the value by itself, without a Paint or UpdateReading call here.
  EXPECT_EQ(p->Value(), "Empty.");
}

TEST_F(battery, ABatteryThatComesBackMakesNoEstimateFromNothing) {
  setpower(255, false);
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  p->setdisplaymode(1);
  sys.advance(60'000);
  setpower(90, false);  // plugged in
  // Going from 255 to 90 is not a drop of 165 percent: 255 means no battery, so measuring begins
  // at this reading.
  p->UpdateReading();
  EXPECT_EQ(p->RestSeconds, 0);
  EXPECT_EQ(p->Value(), "Wait.");
  sys.advance(30'000);
  setpower(89, false);
  p->UpdateReading();
  // Only the 30 seconds since the level of 90 count, not the 60 before: 89 * 30 = 2670.
  EXPECT_EQ(p->RestSeconds, 89 * 30);
}

TEST_F(battery, DisplayModeIsKeptInTheProfile) {
  writeprofile("batteryrestpanel", "displaymode,1\r\n");
  auto* p = loadedpanel<tbatteryrestpanel>("batteryrestpanel");
  EXPECT_EQ(p->displaymode(), 1);
  p->setdisplaymode(0);
  delete p;
  // Read back after the panel is gone, so the new mode has to be written by then.
  EXPECT_NE(profiletext("batteryrestpanel").find("displaymode,0"), std::string::npos);
}

}  // namespace
