// The canvas's rules for lines, rectangles, polygons, fills, pixels and clipping.
#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"
#include "surface.h"

namespace {

struct tformat {
  int bitcount;
  bool bottomup;
};

// Runs each test on every row layout listed at the end. Expectations are written from the top
// left, so the same picture must come out whatever the pixel size and row order in memory.
class shapes : public ::testing::TestWithParam<tformat> {
 protected:
  tsurface make(int w, int h) { return tsurface(w, h, GetParam().bitcount, GetParam().bottomup); }
};

TEST_P(shapes, LineLeavesOutItsEndPoint) {
  tsurface s = make(8, 8);
  tcanvas c(s.view);
  c.Pen().setColor(clWhite);
  c.MoveTo(1, 1);
  // Covers x = 1 to 5; the pixel at 6 is left to a following line.
  c.LineTo(6, 1);  // horizontal
  c.MoveTo(1, 3);
  c.LineTo(1, 7);  // vertical
  c.MoveTo(3, 3);
  c.LineTo(7, 7);  // diagonal
  EXPECT_EQ(s.picture(clWhite),
            "........\n"
            ".#####..\n"
            "........\n"
            ".#.#....\n"
            ".#..#...\n"
            ".#...#..\n"
            ".#....#.\n"
            "........\n");
  // The pen stands on the end point although it was not drawn, so a chained LineTo starts there
  // and draws it.
  EXPECT_EQ(c.PenPos(), (tpoint{7, 7}));
}

TEST_P(shapes, LinesBackwardsCoverTheMirroredPixels) {
  tsurface s = make(8, 4);
  tcanvas c(s.view);
  c.Pen().setColor(clWhite);
  c.MoveTo(6, 1);
  c.LineTo(1, 1);
  c.MoveTo(7, 3);
  c.LineTo(7, 0);
  // The start is drawn and the end left out, so going left covers x = 6 down to 2. The pixel at x
  // = 7 in row 1 belongs to the vertical line, which stops short of row 0.
  EXPECT_EQ(s.picture(clWhite),
            "........\n"
            "..######\n"
            ".......#\n"
            ".......#\n");
}

TEST_P(shapes, SteepLineVisitsEveryRowOnce) {
  // The gauge shading: one-pixel lines from (x, 0) to (x + 20, H).
  tsurface s = make(40, 30);
  tcanvas c(s.view);
  c.Pen().setColor(clWhite);
  c.MoveTo(5, 0);
  c.LineTo(25, 30);
  for (int y = 0; y < 30; ++y) {
    // xs keeps the last white column; once n is 1, it is the only one.
    int n = 0, xs = -1;
    for (int x = 0; x < 40; ++x)
      if (s.at(x, y) == clWhite) ++n, xs = x;
    EXPECT_EQ(n, 1) << "row " << y;
    // The line moves 20 columns over 30 rows, so row 15 is expected at x = 15, give or take one
    // pixel.
    EXPECT_NEAR(xs, 5 + y * 20.0 / 30.0, 1.0);
  }
}

TEST_P(shapes, RectangleLeavesOutRightColumnAndBottomRow) {
  tsurface s = make(7, 6);
  tcanvas c(s.view);
  c.Pen().setColor(clRed);
  c.Brush().setColor(clLime);
  // Columns 1 to 5 and rows 1 to 4: the pen takes the border, the brush the 3 x 2 pixels inside
  // it.
  c.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(s.picture(clRed),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
  EXPECT_EQ(s.picture(clLime),
            ".......\n"
            ".......\n"
            "..###..\n"
            "..###..\n"
            ".......\n"
            ".......\n");
}

TEST_P(shapes, RectangleWithClearPenFillsOnePixelLess) {
  tsurface s = make(6, 5);
  tcanvas c(s.view);
  c.Pen().setStyle(psClear);
  c.Brush().setColor(clWhite);
  // Covers columns 0 to 4 and rows 0 to 3, one less each way than with a visible pen, and one less
  // than FillRect with the same corners.
  c.Rectangle(0, 0, 6, 5);
  EXPECT_EQ(s.picture(clWhite),
            "#####.\n"
            "#####.\n"
            "#####.\n"
            "#####.\n"
            "......\n");
}

TEST_P(shapes, RectangleWithClearBrushOnlyOutlines) {
  tsurface s = make(5, 4);
  tcanvas c(s.view);
  c.Pen().setColor(clWhite);
  c.Brush().setStyle(bsClear);
  // Sorted, the corners are (0, 0) and (4, 3), which gives columns 0 to 3 and rows 0 to 2.
  c.Rectangle(4, 3, 0, 0);  // corners in either order
  EXPECT_EQ(s.picture(clWhite),
            "####.\n"
            "#..#.\n"
            "####.\n"
            ".....\n");
}

TEST_P(shapes, FillRectIsRightAndBottomExclusive) {
  tsurface s = make(5, 4);
  tcanvas c(s.view);
  c.Brush().setColor(clAqua);
  c.FillRect({1, 1, 4, 3});
  EXPECT_EQ(s.count(clAqua), 6);
  EXPECT_EQ(s.at(1, 1), clAqua);
  EXPECT_EQ(s.at(3, 2), clAqua);
  EXPECT_NE(s.at(4, 2), clAqua);
  EXPECT_NE(s.at(3, 3), clAqua);
  c.Brush().setStyle(bsClear);
  // A clear brush paints nothing: the count stays at 3 x 2 = 6 instead of growing to 20.
  c.FillRect({0, 0, 5, 4});
  EXPECT_EQ(s.count(clAqua), 6);
}

TEST_P(shapes, PolygonFillsByTheAlternateRule) {
  // A five-pointed star drawn in one stroke: the centre pentagon is crossed
  // twice and stays empty under the alternate rule.
  tsurface s = make(21, 21);
  tcanvas c(s.view);
  c.Pen().setStyle(psClear);
  c.Brush().setColor(clWhite);
  // The order of the points makes the star: each edge skips a corner, and the last point joins the
  // first. Listed around the outline they would give a plain pentagon with a filled centre.
  c.Polygon({{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}});
  EXPECT_EQ(s.at(10, 11), clBlack);  // centre: inside twice
  EXPECT_EQ(s.at(10, 3), clWhite);   // top point
  EXPECT_EQ(s.at(3, 8), clWhite);    // left arm
  EXPECT_EQ(s.at(17, 8), clWhite);   // right arm
  EXPECT_EQ(s.at(0, 20), clBlack);
}

TEST_P(shapes, PolygonLeavesOutRightAndBottomEdges) {
  tsurface s = make(6, 6);
  tcanvas c(s.view);
  c.Pen().setStyle(psClear);
  c.Brush().setColor(clWhite);
  // Fills x = 1 to 4 and y = 1 to 3. Unlike Rectangle, a polygon loses no further column or row
  // with a clear pen.
  c.Polygon({{1, 1}, {5, 1}, {5, 4}, {1, 4}});
  EXPECT_EQ(s.picture(clWhite),
            "......\n"
            ".####.\n"
            ".####.\n"
            ".####.\n"
            "......\n"
            "......\n");
}

TEST_P(shapes, GaugeFillPolygonSlantsByTwentyPixels) {
  // The region right of the fill: (e - 19, 0), (e + 1, H), (W, H), (W, 0).
  const int W = 69, H = 30, e = 30;
  tsurface s = make(W, H);
  tcanvas c(s.view);
  c.Brush().setColor(clWhite);
  c.Pen().setColor(clWhite);
  // The left edge runs from (11, 0) to (31, 30), so row 15 should start near x = 21. Pen and brush
  // share a colour, so outline and fill count as one region.
  c.Polygon({{e - 19, 0}, {e + 1, H}, {W, H}, {W, 0}});
  for (int y = 0; y < H; ++y) {
    // A row without any white keeps first at W, which the check on the slant then reports.
    int first = W;
    for (int x = 0; x < W; ++x)
      if (s.at(x, y) == clWhite) { first = x; break; }
    for (int x = first; x < W; ++x) ASSERT_EQ(s.at(x, y), clWhite) << x << "," << y;
    EXPECT_NEAR(first, e - 19 + y * 20.0 / H, 1.0) << "row " << y;
  }
}

TEST_P(shapes, PixelsReadBackWhatWasWritten) {
  tsurface s = make(4, 3);
  tcanvas c(s.view);
  // Three different channel values, so that a swap of red and blue cannot pass unseen.
  c.setPixels(3, 2, rgb(1, 2, 3));
  c.setPixels(0, 0, rgb(250, 128, 7));
  EXPECT_EQ(c.Pixels(3, 2), rgb(1, 2, 3));
  EXPECT_EQ(s.at(3, 2), rgb(1, 2, 3));
  EXPECT_EQ(c.Pixels(0, 0), rgb(250, 128, 7));
  EXPECT_EQ(c.Pixels(4, 0), CLR_INVALID);
  EXPECT_EQ(c.Pixels(-1, 0), CLR_INVALID);
  EXPECT_EQ(c.Pixels(0, 3), CLR_INVALID);
}

TEST_P(shapes, RowOrderFollowsTheView) {
  tsurface s = make(2, 3);
  tcanvas c(s.view);
  c.setPixels(0, 0, clWhite);
  // Row 0 is the top row: the first row in memory of a top-down buffer, the last of a bottom-up one.
  const std::uint8_t* first = s.bytes.data();
  // The third and last row in memory begins two strides in.
  const std::uint8_t* last = s.bytes.data() + 2 * s.view.stride;
  EXPECT_EQ((GetParam().bottomup ? last : first)[0], 0xFF);
  EXPECT_EQ((GetParam().bottomup ? first : last)[0], 0x00);
}

TEST_P(shapes, ClippedAtAllFourEdgesAndNegativeCoordinates) {
  tsurface s = make(6, 5);
  tcanvas c(s.view);
  c.Brush().setColor(clWhite);
  c.Pen().setColor(clWhite);
  c.FillRect({-100, -3, 2, 2});   // top left, beyond two edges
  c.FillRect({5, 4, 1000, 1000}); // bottom right, beyond two edges
  c.MoveTo(-10, 2);
  c.LineTo(100, 2);               // through both side edges
  EXPECT_EQ(s.picture(clWhite),
            "##....\n"
            "##....\n"
            "######\n"
            "......\n"
            ".....#\n");
  // Far outside: nothing drawn, nothing broken.
  c.MoveTo(-2000000000, -5);
  c.LineTo(2000000000, -5);
  c.MoveTo(-2000000000, -2000000000);
  c.LineTo(2000000000, -1999999990);
  c.Rectangle(-50, -50, -1, -1);
  // The 4 + 6 + 1 pixels from before, and no more.
  EXPECT_EQ(s.count(clWhite), 11);
}

TEST_P(shapes, FarEndedDiagonalHitsTheSamePixelsAsAShortOne) {
  tsurface s = make(5, 5);
  tcanvas c(s.view);
  c.Pen().setColor(clWhite);
  // Clipping must not move the line off its true course: entering at the surface's edge, it still
  // has to pass exactly through (0, 0) and (4, 4).
  c.MoveTo(-1000000000, -1000000000);
  c.LineTo(1000000000, 1000000000);
  EXPECT_EQ(s.picture(clWhite),
            "#....\n"
            ".#...\n"
            "..#..\n"
            "...#.\n"
            "....#\n");
}

TEST_P(shapes, ClipRectAndOriginConfineDrawing) {
  tsurface s = make(8, 6);
  tcanvas c(s.view);
  c.setOrigin({2, 1});  // a control at (2, 1) of its parent
  // The clip is given in canvas coordinates, so the origin moves it to columns 2 to 5 and rows 1
  // to 3 of the surface.
  c.setClipRect({0, 0, 4, 3});
  c.Brush().setColor(clWhite);
  c.FillRect({-5, -5, 50, 50});
  EXPECT_EQ(s.picture(clWhite),
            "........\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "........\n"
            "........\n");
  EXPECT_EQ(c.Pixels(0, 0), clWhite);
  // Inside the surface but outside the clip: reading is confined just like drawing.
  EXPECT_EQ(c.Pixels(4, 0), CLR_INVALID);
  c.ResetClipRect();
  c.setPixels(5, 4, clRed);
  EXPECT_EQ(s.at(7, 5), clRed);
  // The whole 8 x 6 surface seen from the origin (2, 1): the left edge is 0 - 2 and the right 8 -
  // 2.
  EXPECT_EQ(c.ClipRect(), (trect{-2, -1, 6, 5}));
}

TEST_P(shapes, ReDirectedViewDrawsIntoTheNewBuffer) {
  tsurface a = make(3, 3), b = make(5, 5);
  tcanvas c(a.view);
  c.setView(b.view);
  c.Brush().setColor(clWhite);
  // All 25 pixels are reached, so the clip follows the new view and does not stay at the old 3 x
  // 3.
  c.FillRect({0, 0, 5, 5});
  EXPECT_EQ(a.count(clWhite), 0);
  EXPECT_EQ(b.count(clWhite), 25);
}

TEST_P(shapes, CanvasWithoutTargetIgnoresDrawing) {
  tcanvas c;
  c.FillRect({0, 0, 10, 10});
  c.LineTo(5, 5);
  c.TextOut(0, 0, "x");
  EXPECT_EQ(c.Pixels(0, 0), CLR_INVALID);
  EXPECT_GT(c.TextWidth("x"), 0);  // measuring needs no target
}

INSTANTIATE_TEST_SUITE_P(rows, shapes,
                         ::testing::Values(tformat{32, false}, tformat{32, true}, tformat{24, false},
                                           tformat{24, true}),
                         [](const auto& info) {
                           // Both fields go into the name because test names must be unique, and
                           // it holds only letters and digits, as GoogleTest requires: 32bottomup,
                           // for example.
                           return std::to_string(info.param.bitcount) + (info.param.bottomup ? "bottomup" : "topdown");
                         });

}  // namespace
