// tervohost's command line: geometries are read as X11 reads them, a minus
// counting from the screen's right or bottom edge.
#include "tools/tervohost/hostoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the option parser directly, with no window or display. parsegeometry fills a
// tgeometry, whose place() then needs the screen size to give a rectangle; parsehostoptions fills
// a thostoptions and returns an empty string on success or the error text.
TEST(hostoptions, GeometriesPlaceTheWindowAsX11Does) {
  // A minus sign measures from the far edge: 200x100-10-20 has left 1024 - 200 - 10 = 814 and top
  // 768 - 100 - 20 = 648. A second sign belongs to the number, so +-10 is -10 from the left and
  // --10 gives 1024 - 200 + 10 = 834.
  struct {
    const char* geometry;
    trect place;  // on a 1024 x 768 screen
  } table[] = {
      {"200x100+10+20", {10, 20, 210, 120}},
      {"200x100-10-20", {814, 648, 1014, 748}},
      {"200x100-0-0", {824, 668, 1024, 768}},
      {"200x100+10-20", {10, 648, 210, 748}},
      {"200x100+-10+-20", {-10, -20, 190, 80}},
      {"200x100--10+0", {834, 0, 1034, 100}},
      {"=200X100+1++2", {1, 2, 201, 102}},
      // A sign without digits is 0, as Xlib reads it.
      {"200x100++++", {0, 0, 200, 100}},
      {"200x100----", {824, 668, 1024, 768}},
  };
  for (const auto& row : table) {
    tgeometry g;
    ASSERT_TRUE(parsegeometry(row.geometry, g)) << row.geometry;
    trect r = g.place(1024, 768);
    EXPECT_EQ(r, row.place) << row.geometry << " gave " << r.left << "," << r.top << " " << r.width() << "x"
                            << r.height();
  }
}

TEST(hostoptions, AGeometryWantsASizeAndBothOffsets) {
  // Besides malformed text, the list holds the limits: a zero width or height is refused, and so
  // is 32768 as a size or an offset.
  for (const char* bad : {"", "100x50", "100x50+1", "0x50+0+0", "100x0+0+0", "100x50+0+0junk", "x50+0+0",
                          "100x+0+0", "-100x50+0+0", "+100x50+0+0", "100x50+0+", "100x50+0-x", "100x50++-", "100x-5+0+0", "100 x50+0+0",
                          "32768x50+0+0", "100x50+32768+0", "100x50*1+2", "==100x50+0+0"}) {
    tgeometry g;
    EXPECT_FALSE(parsegeometry(bad, g)) << bad;
  }
}

TEST(hostoptions, OptionsAndTheirDefaults) {
  thostoptions o;
  ASSERT_EQ(parsehostoptions({}, o), "");
  EXPECT_EQ(o.clients, (std::map<std::uint32_t, std::string>{{0, "Quellix"}}));
  EXPECT_FALSE(o.geometry);
  EXPECT_EQ(o.interval, 33);
  ASSERT_EQ(parsehostoptions({"--client", "3=Alpha", "--client", "7=Beta", "--geometry", "640x480-0+0", "--interval",
                              "100", "--print"},
                             o),
            "");
  // The whole map is compared: clients named on the command line replace the default entry 0
  // instead of joining it.
  EXPECT_EQ(o.clients, (std::map<std::uint32_t, std::string>{{3, "Alpha"}, {7, "Beta"}}));
  EXPECT_TRUE(o.geometry);
  // The offset is -0, so the edge has to be remembered apart from the number, which has lost its
  // sign.
  EXPECT_TRUE(o.place.fromright);
  EXPECT_EQ(o.interval, 100);
  EXPECT_TRUE(o.print);
  EXPECT_EQ(parsehostoptions({"--geometry", "640x480"}, o), "--geometry wants WxH+X+Y, got \"640x480\"");
  EXPECT_EQ(parsehostoptions({"--interval"}, o), "--interval needs a value");
}

}  // namespace
