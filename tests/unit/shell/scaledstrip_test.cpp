// The strip at a scale of 2 (a 192-dpi screen): every size twice as large, the settings file
// still in 96-dpi figures, so one file means the same strip on every screen.
#include <gtest/gtest.h>

#include "mainformfixture.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/ui/scale.h"
#include "shell/striplayout.h"

namespace {

class scaledstrip : public mainformfixture {
 protected:
  void SetUp() override {
    mainformfixture::SetUp();
    setdisplayscale(2);
  }
  void TearDown() override {
    setdisplayscale(1);
    mainformfixture::TearDown();
  }
};

TEST_F(scaledstrip, TheDefaultStripIsTwiceAsLargeWithItsPanelsFrameAndFonts) {
  create();
  EXPECT_EQ(form->PixelScale(), 2);
  EXPECT_EQ(form->FrameWidth(), 8);
  EXPECT_EQ(form->Width(), 764);
  EXPECT_EQ(form->Height(), 80);
  std::vector<int> lefts;
  for (int i = 0; i < Tmainform::panelcount; ++i) {
    tgaugepanel* p = form->panel(i);
    if (!p->Visible()) continue;
    lefts.push_back(p->Left());
    EXPECT_EQ(p->Top(), 2);
    EXPECT_EQ(p->Width(), 138);
    EXPECT_EQ(p->Height(), 60);
    EXPECT_EQ(p->PixelScale(), 2);
    // Twice the glyphs, the same stored size.
    EXPECT_EQ(p->TitleFont().Scale(), 2);
    EXPECT_EQ(p->TitleFont().Height(), -11);
  }
  EXPECT_EQ(lefts, (std::vector<int>{8, 156, 304, 452, 600}));
  // The text is drawn at twice its size, not measured at one.
  tfont one = form->panel(0)->ValueFont();
  one.setScale(1);
  tcanvas c;
  c.Font().Assign(one);
  const int width1 = c.TextWidth("30fps");
  c.Font().Assign(form->panel(0)->ValueFont());
  EXPECT_NEAR(c.TextWidth("30fps"), 2 * width1, 3);
}

TEST_F(scaledstrip, SizesAreStoredAndReadAt96Dpi) {
  writeprofile("mainform", "clientwidth,300\r\nclientheight,50\r\nleft,10\r\ntop,20\r\n");
  create();
  EXPECT_EQ(form->ClientWidth(), 600);
  EXPECT_EQ(form->ClientHeight(), 100);
  // A place is a place on the screen: it is not scaled.
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 20);
  form->setClientWidth(701);
  std::string text = closeandread();
  EXPECT_NE(text.find("clientwidth,351\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("clientheight,50\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("left,10\r\n"), std::string::npos) << text;
}

TEST(striplayout, GapsAndDefaultSizesGrowWithTheScale) {
  EXPECT_EQ(defaultstripsize(5, false, 2), (tpoint{748, 64}));
  EXPECT_EQ(defaultstripsize(5, true, 3), (tpoint{234, 480}));
  for (int s : {1, 2, 3}) {
    std::vector<trect> one = layoutstrip(3, 226, 32, false, 4, 1, 1);
    std::vector<trect> scaled = layoutstrip(3, 226 * s, 32 * s, false, 4 * s, s, s);
    ASSERT_EQ(scaled.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i)
      EXPECT_EQ(scaled[i], (trect{one[i].left * s, one[i].top * s, one[i].right * s, one[i].bottom * s})) << s;
  }
}

}  // namespace
