/*
 * Runs the property wizard against a real main form and checks both directions: opening loads the
 * form's settings into the lists, boxes and swatches, and a user action there changes the form and
 * its panels at once. Deleting the wizard closes it, which records its page and saves what
 * changed. Tests therefore set up profiles and panels before opening it and read files back after
 * the delete. Answers for the colour and font dialogs are queued before the click that uses them.
 * The later tests cover keyboard access, failed saves and the mapping of each editor control to
 * its property.
 */
#include "dialogs/_propertywizardform.h"

#include "dialogs/colordialogex.h"
#include "dialogs/colorpalettebutton.h"
#include "dialogs/gaugesample.h"
#include "panels/swapfilesizepanel.h"
#include "dialogs/simpletreeview.h"
#include "gauge/displayhelpers.h"
#include "panels/cpuloadpanel.h"
#include "panels/freememorysizepanel.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/menu.h"
#include "support/run.h"
#include "wizardfixture.h"

#include <algorithm>
#include <set>

namespace {
using PropertyWizard = wizardfixture;

TEST_F(PropertyWizard, FrameTextsAndSize) {
  create();
  auto* w = open<Tpropertywizardform>();
  EXPECT_EQ(w->name(), "propertywizardform");
  EXPECT_EQ(w->Caption(), "プロパティウィザード - Property Wizard");
  EXPECT_EQ(w->ClientWidth(), 449);
  EXPECT_EQ(w->ClientHeight(), 331);
  EXPECT_EQ(w->Font().Name(), "ＭＳ Ｐゴシック");
  // Fourteen pages, so the index runs from 0 to 13. Other tests address pages by these positions,
  // for example 4 for the gauge editor, 10 for transparency and 11 for effects, and need changing
  // if a page is inserted.
  EXPECT_EQ(w->propertynote->Pages(), (std::vector<std::string>{"導入", "概要", "表示要素0", "表示要素1", "ゲージエディタ",
                                                               "リフレッシュレート", "CPUロード下限補正", "空きメモリ計測方法",
                                                               "セルフターミネート", "パネル配置方向", "透過処理", "エフェクト",
                                                               "鏡像対策", "対Winamp防御"}));
  EXPECT_EQ(w->PropertyListCBox->Items(), w->propertynote->Pages());
  EXPECT_EQ(w->PropertyListCBox->DropDownCount, 16);
  EXPECT_TRUE(w->CloseButton->Default());
  EXPECT_TRUE(w->CloseButton->Cancel());
  EXPECT_EQ(w->CloseButton->Caption(), "閉じる(&C)");
  EXPECT_EQ(w->PrevButton->Caption(), "<< 戻る(&P)");
  EXPECT_EQ(w->NextButton->Caption(), "次へ(&N)");
  // Entry i stands for i + 1 frames per second, which the interval test below builds on.
  EXPECT_EQ(w->limitrefreshratecbox->Items().size(), 60u);
  EXPECT_EQ(w->limitrefreshratecbox->Items().front(), "01fps");
  EXPECT_EQ(w->limitrefreshratecbox->Items().back(), "60fps");
  delete w;
}

// Every text of every page lies inside its page and inside the window: nothing is clipped.
TEST_F(PropertyWizard, EveryTextFitsItsPage) {
  create();
  auto* w = open<Tpropertywizardform>();
  for (int p = 0; p < w->propertynote->PageCount(); ++p) {
    tpage* page = w->propertynote->Page(p);
    trect area = page->FormRect();
    for (int i = 0; i < w->componentcount(); ++i) {
      auto* c = dynamic_cast<twidget*>(w->component(i));
      // Only controls placed directly on this page are measured; the wizard owns those of the
      // other pages too.
      if (!c || c->Parent() != page) continue;
      SCOPED_TRACE(c->Caption());
      trect r = c->FormRect();
      // The & marks are taken out first, since they are not drawn as letters and would make the
      // text seem wider.
      int textwidth = c->Caption().empty() ? 0 : gettextwidth(stripaccelerators(c->Caption()), c->Font());
      // A check box needs 20 pixels more than its text for the box itself: a caption 80 wide needs
      // 100. Other kinds of control get 0, so only their position is checked.
      int need = dynamic_cast<tcheckbox*>(c) ? textwidth + 20 : dynamic_cast<tlabel*>(c) ? textwidth : 0;
      EXPECT_GE(r.width(), need);
      EXPECT_GE(r.left, area.left);
      EXPECT_LE(r.right, area.right);
      EXPECT_LE(r.bottom, area.bottom);
    }
  }
  delete w;
}

TEST_F(PropertyWizard, RemembersItsPageWithinBounds) {
  create();
  // Numbers past the end stop at 13, a negative one counts back from the end (-3 + 14 = 11), and
  // text that is no number gives page 1, the same as no profile at all.
  struct {
    const char* stored;
    int page;
  } cases[] = {{nullptr, 1}, {"0", 0}, {"5", 5}, {"13", 13}, {"14", 13}, {"40", 13}, {"-3", 11}, {"x", 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // A null entry removes the profile, so the wizard has to use its own default page.
    if (c.stored)
      writeprofile("propertywizardform", std::string("lastpage,") + c.stored + "\r\n");
    else
      std::filesystem::remove(dir / "profile" / "profile_propertywizardform");
    auto* w = open<Tpropertywizardform>();
    EXPECT_EQ(w->propertynote->PageIndex(), c.page);
    EXPECT_EQ(w->PropertyListCBox->ItemIndex(), c.page);
    EXPECT_EQ(w->PageLabel->Caption(), "Property: " + std::to_string(c.page) + "/13");
    EXPECT_EQ(w->PrevButton->Enabled(), c.page >= 1);
    EXPECT_EQ(w->NextButton->Enabled(), c.page < 13);
    delete w;
    // What is written back is the page really shown: a stored 14 opens page 13 and leaves
    // "lastpage,13".
    EXPECT_NE(profiletext("propertywizardform").find("lastpage," + std::to_string(c.page)), std::string::npos);
  }
}

TEST_F(PropertyWizard, NavigatesByButtonsListAndCtrlTab) {
  create();
  // Written before opening, as the wizard reads its page then.
  writeprofile("propertywizardform", "lastpage,0\r\n");
  auto* w = open<Tpropertywizardform>();
  int key = vk::Tab;
  // The key is passed by reference. It is set to 0 even at the first page, so Ctrl+Shift+Tab
  // counts as handled although the page stays.
  w->FormKeyDown(w, key, ssCtrl | ssShift);  // nothing before the first page
  EXPECT_EQ(key, 0);
  EXPECT_EQ(w->propertynote->PageIndex(), 0);
  w->NextButton->userclick();
  EXPECT_EQ(w->PageLabel->Caption(), "Property: 1/13");
  w->PropertyListCBox->userselect(12);
  EXPECT_EQ(w->propertynote->PageIndex(), 12);
  // Set again before each call, because the handler has cleared it.
  key = vk::Tab;
  w->FormKeyDown(w, key, ssCtrl);
  EXPECT_EQ(w->propertynote->PageIndex(), 13);
  EXPECT_FALSE(w->NextButton->Enabled());
  key = vk::Tab;
  w->FormKeyDown(w, key, ssCtrl);  // nothing after the last page
  EXPECT_EQ(w->propertynote->PageIndex(), 13);
  EXPECT_EQ(w->PropertyListCBox->ItemIndex(), 13);
  key = vk::Tab;
  w->FormKeyDown(w, key, ssCtrl | ssShift);
  EXPECT_EQ(w->PageLabel->Caption(), "Property: 12/13");
  key = vk::Tab;
  w->FormKeyDown(w, key, 0);  // a plain Tab is the focus's
  EXPECT_EQ(key, vk::Tab);
  EXPECT_EQ(w->propertynote->PageIndex(), 12);
  delete w;
}

TEST_F(PropertyWizard, RefreshRateListAndIntervalBothWays) {
  create();
  // Opening turns the interval into a rate, 1000 / interval, held within 1 to 60, and the index is
  // one less. 33 ms gives 30 fps and index 29; 10 ms would give 100 fps and stops at index 59;
  // 2000 ms stops at 0. An interval of 0, which cannot be divided by, shows index 0.
  struct {
    int interval, index;
  } shown[] = {{33, 29}, {1000, 0}, {2000, 0}, {16, 59}, {10, 59}, {200, 4}, {0, 0}};
  for (auto c : shown) {
    SCOPED_TRACE(c.interval);
    form->panelcontroltimer->setInterval(c.interval);
    auto* w = open<Tpropertywizardform>();
    EXPECT_EQ(w->limitrefreshratecbox->ItemIndex(), c.index);
    delete w;
  }
  auto* w = open<Tpropertywizardform>();
  // The other way the interval is 1000 / (index + 1) in whole milliseconds: index 59 gives 1000 /
  // 60 = 16, and index 29 gives 33.
  for (auto [index, interval] : {std::pair{59, 16}, {0, 1000}, {29, 33}, {4, 200}}) {
    w->limitrefreshratecbox->userselect(index);
    EXPECT_EQ(form->panelcontroltimer->Interval(), interval) << w->limitrefreshratecbox->Text();
  }
  delete w;
}

TEST_F(PropertyWizard, MonitorBoxesSendOneSettingsChangePerTickAndNoneAtOpening) {
  create();
  // One bit for each panel; thirteen ones show them all, so each box must open ticked.
  showpanels(0b1111111111111);
  // Drops the messages caused by showing the panels. The counts below then belong to the wizard
  // alone and add up from tick to tick: 0, 1, 2, 3.
  ws.clearlog();
  auto* w = open<Tpropertywizardform>();
  EXPECT_EQ(wininichanges(), 0);
  for (int i = 0; i < twizardhost::monitorcount; ++i) EXPECT_TRUE(w->monitorcboxes[std::size_t(i)]->Checked());
  EXPECT_EQ(w->monitorcboxes[3]->name(), "CPULoadCBox");
  EXPECT_EQ(w->monitorcboxes[10]->Caption(), "空きメモリサイズ(&F)");
  w->monitorcboxes[3]->userclick();
  EXPECT_FALSE(form->cpuloadpanel->Visible());
  EXPECT_EQ(wininichanges(), 1);
  // Box 10 is free memory and box 11 the swap file, so a mix-up of the two would hide the wrong
  // panel.
  w->monitorcboxes[11]->userclick();  // the swap file panel, shown after free memory here
  EXPECT_FALSE(form->swapfilesizepanel->Visible());
  EXPECT_TRUE(form->freememorysizepanel->Visible());
  EXPECT_EQ(wininichanges(), 2);
  w->monitorcboxes[3]->userclick();
  EXPECT_TRUE(form->cpuloadpanel->Visible());
  EXPECT_EQ(wininichanges(), 3);
  delete w;
}

TEST_F(PropertyWizard, UntickingAPanelLaysTheOthersOutAgainAndTickingPutsItBack) {
  create();
  // Hides all panels first, so that exactly the five named below are laid out.
  showpanels(0);
  for (tgaugepanel* p : {(tgaugepanel*)form->fpspanel, (tgaugepanel*)form->cpuloadpanel,
                         (tgaugepanel*)form->freesystemresourcepanel, (tgaugepanel*)form->allocatedmemorysizepanel,
                         (tgaugepanel*)form->freememorysizepanel})
    p->setVisible(true);
  // Lays the panels out before positions are read; the test changed their visibility itself,
  // without the wizard.
  form->FormResize(form.get());
  // Gives the visible panels sorted by their left edge, once with positions and once as names
  // only, so the names read in screen order whatever the panels' order in the form.
  auto lefts = [&] {
    std::vector<std::pair<int, std::string>> v;
    for (int i = 0; i < Tmainform::panelcount; ++i)
      if (form->panel(i)->Visible()) v.push_back({form->panel(i)->Left(), form->panel(i)->name()});
    std::sort(v.begin(), v.end());
    std::vector<std::string> names;
    for (auto& [l, n] : v) names.push_back(n);
    return std::pair{v, names};
  };
  // Remembered to check that the panel returns to the very same place, not merely between the same
  // neighbours.
  int cpuleft = form->cpuloadpanel->Left();
  auto* w = open<Tpropertywizardform>();
  w->monitorcboxes[3]->userclick();
  auto [after, names] = lefts();
  EXPECT_EQ(names, (std::vector<std::string>{"fpspanel", "freesystemresourcepanel", "allocatedmemorysizepanel",
                                             "freememorysizepanel"}));
  // The leftmost position must be the FPS panel's: taking a panel out behind it does not move it
  // to another place in the row.
  EXPECT_EQ(after[0].first, form->fpspanel->Left());
  w->monitorcboxes[3]->userclick();
  EXPECT_EQ(lefts().second, (std::vector<std::string>{"fpspanel", "cpuloadpanel", "freesystemresourcepanel",
                                                      "allocatedmemorysizepanel", "freememorysizepanel"}));
  EXPECT_EQ(form->cpuloadpanel->Left(), cpuleft);
  delete w;
}

TEST_F(PropertyWizard, ListsShowAndSetTheMainWindowsSettings) {
  create();
  // These values are set before the wizard opens and mix on and off, so each list has to show its
  // own setting. Each is then switched to the opposite through its list.
  form->selfterminate = false;
  form->againstwinampmode = true;
  form->erasemirror = true;
  form->cpuloadpanel->setProcessingMode(1);
  form->freememorysizepanel->setContainVCache(true);
  auto* w = open<Tpropertywizardform>();
  EXPECT_EQ(w->selfterminatecbox->ItemIndex(), 0);
  EXPECT_EQ(w->againstwinampmodecbox->ItemIndex(), 1);
  EXPECT_EQ(w->erasemirrorcbox->ItemIndex(), 1);
  EXPECT_EQ(w->verticalcbox->ItemIndex(), 0);
  EXPECT_EQ(w->processingmodecbox->ItemIndex(), 1);
  EXPECT_EQ(w->freememorycalculatetypecbox->ItemIndex(), 1);
  w->selfterminatecbox->userselect(1);
  w->againstwinampmodecbox->userselect(0);
  w->erasemirrorcbox->userselect(0);
  w->processingmodecbox->userselect(0);
  w->freememorycalculatetypecbox->userselect(0);
  // Taken before the change of direction, which has to make the form narrower.
  int width = form->Width();
  w->verticalcbox->userselect(1);
  EXPECT_TRUE(form->selfterminate);
  EXPECT_FALSE(form->againstwinampmode);
  EXPECT_FALSE(form->erasemirror);
  EXPECT_EQ(form->cpuloadpanel->ProcessingMode(), 0);
  EXPECT_FALSE(form->freememorysizepanel->ContainVCache());
  EXPECT_TRUE(form->vertical());
  EXPECT_LT(form->Width(), width);  // a column of panels
  // Visibility of the gauge and interlace have no panel of their own; one choice goes to all the
  // panels.
  w->gaugevisiblecbox->userselect(0);
  w->interlacecbox->userselect(1);
  for (int i = 0; i < Tmainform::panelcount; ++i) {
    EXPECT_FALSE(form->panel(i)->GaugeVisible());
    EXPECT_TRUE(form->panel(i)->Interlace());
  }
  delete w;
  // Closing has the main window save what changed.
  std::string saved = profiletext("mainform");
  // The values were changed through the lists, so finding them in the file shows that closing the
  // wizard saved the main form, not only its own page.
  EXPECT_NE(saved.find("selfterminate,1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("vertical,1"), std::string::npos) << saved;
}

// Installs itself as the cursor service for as long as it lives and notes each switch of the busy
// cursor. The destructor takes it out again, so the service does not keep a pointer to a dead
// object; it has to outlive the wizard whose calls it records.
class recordingcursor : public tcursorservice {
 public:
  recordingcursor() { setcursorservice(this); }
  ~recordingcursor() override { setcursorservice(nullptr); }
  void setbusy(bool busy) override { calls.push_back(busy); }
  std::vector<bool> calls;
};

TEST_F(PropertyWizard, TransparencyReachesEveryPanelAndTheMenuUnderTheHourglass) {
  create();
  recordingcursor cursor;
  auto* w = open<Tpropertywizardform>();
  EXPECT_EQ(w->transparentbackgroundcbox->ItemIndex(), form->cpuloadpanel->TransparentBackground() ? 1 : 0);
  // Ties each list to the panel property it sets and to the menu item that must show the same
  // state. The getter is a member pointer, so one loop can ask each panel for the right property.
  struct {
    tcombobox* box;
    bool (tgaugepanel::*get)() const;
    tmenuitem* item;
  } cases[] = {{w->transparentbackgroundcbox, &tgaugepanel::TransparentBackground, form->transparentbackgroundbutton},
               {w->transparentforegroundcbox, &tgaugepanel::TransparentForeground, form->transparentforegroundbutton},
               {w->transparentbackgroundhalftonecbox, &tgaugepanel::TransparentBackgroundHalftone,
                form->transparentbackgroundhalftonebutton}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.box->name());
    // Off, on, off covers both directions whatever the state at opening. Even if the first choice
    // changes nothing, the hourglass is expected to go on and off.
    for (int index : {0, 1, 0}) {
      cursor.calls.clear();
      c.box->userselect(index);
      for (int i = 0; i < Tmainform::panelcount; ++i) EXPECT_EQ((form->panel(i)->*c.get)(), index == 1);
      EXPECT_EQ(c.item->Checked, index == 1);
      // Exactly one pair, on then off: the cursor is not left busy and does not flicker once for
      // each panel.
      EXPECT_EQ(cursor.calls, (std::vector<bool>{true, false}));
    }
  }
  delete w;
}

TEST_F(PropertyWizard, GaugeEditorChangesOnlyTheSelectedPanel) {
  create();
  auto* w = open<Tpropertywizardform>();
  ttreenode* root = w->configrationlist->RootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(), "表示要素");
  ASSERT_EQ(root->Count(), 13);
  EXPECT_EQ(root->Item(0)->Text(), "FPS");
  EXPECT_EQ(root->Item(12)->Text(), "VCacheサイズ");
  // The names in the tree cannot be edited in place.
  EXPECT_FALSE(w->configrationlist->userbeginedit(root->Item(0)));
  // Opening selects FPS and loads its colours.
  EXPECT_EQ(w->configrationlist->Selected(), root->Item(0));
  EXPECT_EQ(w->selectedpanel(), form->fpspanel);
  EXPECT_EQ(w->titlecolorpalettebutton->Color(), form->fpspanel->TitleColor());
  EXPECT_TRUE(w->gaugeleftcolorpalettebutton->Enabled());

  // The root stands for no panel, so selectedpanel() is null and there is nothing for the swatches
  // and font buttons to edit.
  w->configrationlist->userselect(root);
  EXPECT_EQ(w->selectedpanel(), nullptr);
  for (twidget* s : {(twidget*)w->gaugeleftcolorpalettebutton, (twidget*)w->gaugerightcolorpalettebutton,
                     (twidget*)w->titlecolorpalettebutton, (twidget*)w->valuecolorpalettebutton,
                     (twidget*)w->changetitlefontbutton, (twidget*)w->changevaluefontbutton})
    EXPECT_FALSE(s->Enabled());
  // Calls the double-click directly, past the disabled state. The handler itself has to cope with
  // having no panel and must not open the dialog.
  w->gaugeleftcolorpalettebutton->DblClick();
  EXPECT_TRUE(dialogs.colorcalls.empty());

  w->configrationlist->userselect(root->Item(3));  // "CPU負荷"
  EXPECT_EQ(w->selectedpanel(), form->cpuloadpanel);
  std::vector<tcolor> before;
  // Keeps the left colour of each panel, so the loop below can tell that the CPU panel alone
  // became red.
  for (int i = 0; i < Tmainform::panelcount; ++i) before.push_back(form->panel(i)->GaugeLeftColor());
  dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{clRed, {}});
  w->gaugeleftcolorpalettebutton->DblClick();
  ASSERT_EQ(dialogs.colorcalls.size(), 1u);
  EXPECT_EQ(dialogs.colorcalls[0].color, clBlack);  // the dialog's own last colour, not the swatch's
  for (int i = 0; i < Tmainform::panelcount; ++i)
    EXPECT_EQ(form->panel(i)->GaugeLeftColor(), form->panel(i) == form->cpuloadpanel ? clRed : before[std::size_t(i)]);
  // An empty answer means that the user cancelled the dialog.
  dialogs.coloranswers.push_back(std::nullopt);
  w->valuecolorpalettebutton->DblClick();  // cancelled: nothing changes
  // Opened from the value swatch, yet it starts with red, chosen before for the left gauge colour:
  // the dialog carries its last colour from one swatch to the next.
  EXPECT_EQ(dialogs.colorcalls.back().color, clRed);
  EXPECT_EQ(w->valuecolorpalettebutton->Color(), form->cpuloadpanel->ValueColor());

  tfontchoice f{"Liberation Serif", 11, fsBold};
  dialogs.fontanswers.push_back(f);
  // Read before the font change, to show that the FPS panel's title font stays as it was.
  std::string fpsfont = form->fpspanel->TitleFont().Name();
  w->changetitlefontbutton->userclick();
  ASSERT_EQ(dialogs.fontcalls.size(), 1u);
  EXPECT_TRUE(dialogs.fontcalls[0].latinonly);
  EXPECT_EQ(dialogs.fontcalls[0].font.name, "Arial");  // the panel's title font went in
  EXPECT_EQ(form->cpuloadpanel->TitleFont().Name(), "Liberation Serif");
  EXPECT_EQ(form->cpuloadpanel->TitleFont().Size(), 11);
  // The colour chosen earlier survives the change of font.
  EXPECT_EQ(form->cpuloadpanel->GaugeLeftColor(), clRed);
  EXPECT_EQ(form->fpspanel->TitleFont().Name(), fpsfont);
  delete w;
}

TEST_F(PropertyWizard, SamplesAreRealPanelsSeeThroughAndSolid) {
  create();
  auto* w = open<Tpropertywizardform>();
  // Brings the samples' page to the front before they are repainted and their pictures read.
  w->propertynote->setPageIndex(10);
  w->transparentsample->Repaint();
  w->solidsample->Repaint();
  tpixelview a = w->transparentsample->picture(), b = w->solidsample->picture();
  ASSERT_TRUE(a.valid() && b.valid());
  EXPECT_EQ(w->transparentsample->Width(), 73);
  EXPECT_EQ(w->transparentsample->Height(), 30);
  // Right of the fill: the see-through one shows the bluish desktop behind, the solid one its grey face.
  auto blueness = [](const tpixelview& v) {
    // Row 6, column 66 of a sample 73 wide, near the right edge. Blue minus red tells a bluish
    // pixel, well above zero, from a grey one, where the two are nearly equal.
    const std::uint8_t* p = v.row(6) + 66 * 4;  // B, G, R
    return int(p[0]) - int(p[2]);
  };
  EXPECT_GT(blueness(a), 60);
  EXPECT_LT(std::abs(blueness(b)), 20);
  // The panels inside the samples are asked as well, so the pixels and the property have to agree.
  EXPECT_TRUE(w->transparentsample->panel().TransparentBackground());
  EXPECT_FALSE(w->solidsample->panel().TransparentBackground());
  delete w;
  // Samples keep no settings.
  EXPECT_FALSE(std::filesystem::exists(dir / "profile" / "profile_samplepanel"));
}

TEST_F(PropertyWizard, MenuCommandAndFirstStartRunItModally) {
  // Started before the main form, and the lines logged during its creation are thrown away by
  // takelog() below. The later comparison then sees the wizard's two lines only.
  startlogconsole();
  writeprofile("propertywizardform", "lastpage,6\r\n");
  create();
  takelog();
  int seen = -1;
  // Has to be registered before the command, because the call does not return while the wizard is
  // open. Next moves from page 6 to 7, which is the page the profile must hold afterwards.
  whenopen<Tpropertywizardform>([&](Tpropertywizardform* w) {
    seen = w->propertynote->PageIndex();
    w->NextButton->userclick();
    w->CloseButton->userclick();
  });
  form->CallPropertyButtonClick(form.get());
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(takelog(), (std::vector<std::string>{"{Quellix} - Call Property Wizard", "{Quellix} - Release Property Wizard"}));
  EXPECT_NE(profiletext("propertywizardform").find("lastpage,7"), std::string::npos);

  whenopen<Tpropertywizardform>([&](Tpropertywizardform* w) {
    seen = w->propertynote->PageIndex();
    w->CloseButton->userclick();
  });
  // The profile says page 7 by now, but the first start opens at page 0 all the same.
  form->FirstBoot();
  EXPECT_EQ(seen, 0);
}
}  // namespace

namespace {
TEST_F(PropertyWizard, AccessLettersReachOnlyTheShownPageAndTabFollowsThePage) {
  create();
  showpanels(0b1111111111111);
  auto* w = open<Tpropertywizardform>();
  w->propertynote->setPageIndex(2);
  // The same letter belongs to a control on each of two pages. On page 2 it toggles the CPU box
  // and hides the panel; the list on page 11 must not get the focus.
  EXPECT_TRUE(w->DialogKey('I', ssAlt));  // CPU負荷(&I), not インターレース(&I) on page 11
  EXPECT_FALSE(form->cpuloadpanel->Visible());
  EXPECT_FALSE(w->interlacecbox->Focused());
  w->propertynote->setPageIndex(11);
  EXPECT_TRUE(w->DialogKey('I', ssAlt));
  EXPECT_TRUE(w->interlacecbox->Focused());
  EXPECT_FALSE(form->cpuloadpanel->Visible());
  w->propertynote->setPageIndex(4);
  EXPECT_TRUE(w->DialogKey('R', ssAlt));  // (&R): the right gauge colour
  EXPECT_TRUE(w->gaugerightcolorpalettebutton->Focused());
  // The Next button belongs to no page, so its letter works from any of them; here it leads from
  // page 4 to 5.
  EXPECT_TRUE(w->DialogKey('N', ssAlt));  // 次へ(&N)
  EXPECT_EQ(w->propertynote->PageIndex(), 5);
  // Tab from the page list goes through the page's controls, then the buttons.
  w->PropertyListCBox->SetFocus();
  std::vector<std::string> order;
  // Five steps make the full circle back to the page list where the focus started.
  for (int i = 0; i < 5; ++i) {
    w->DialogKey(vk::Tab, 0);
    order.push_back(w->ActiveControl() ? w->ActiveControl()->name() : "");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"limitrefreshratecbox", "PrevButton", "NextButton", "CloseButton",
                                             "PropertyListCBox"}));
  delete w;
}
}  // namespace

namespace {
// On the gauge editor's page Tab goes through the tree, every swatch and both font buttons.
TEST_F(PropertyWizard, TabReachesTheGaugeEditorsSwatches) {
  create();
  auto* w = open<Tpropertywizardform>();
  w->propertynote->setPageIndex(4);
  w->PropertyListCBox->SetFocus();
  std::vector<std::string> order;
  // Twelve steps give Tab room to pass all the controls. The order is not checked here, only that
  // each name turns up.
  for (int i = 0; i < 12; ++i) {
    w->DialogKey(vk::Tab, 0);
    order.push_back(w->ActiveControl() ? w->ActiveControl()->name() : "");
  }
  for (const char* name : {"gaugeleftcolorpalettebutton", "gaugerightcolorpalettebutton", "titlecolorpalettebutton",
                           "valuecolorpalettebutton", "changetitlefontbutton", "changevaluefontbutton"})
    EXPECT_NE(std::find(order.begin(), order.end(), name), order.end()) << name;
  EXPECT_TRUE(w->gaugeleftcolorpalettebutton->TabStop());
  delete w;
}
}  // namespace

namespace {
// Page 10's closing text stands in the pictures' column, right of the three lists, under the pictures.
TEST_F(PropertyWizard, SeeThroughPagesClosingTextStandsBesideThePictures) {
  create();
  auto* w = open<Tpropertywizardform>();
  tpage* page = w->propertynote->Page(10);
  std::string text;
  for (int i = 0; i < w->componentcount(); ++i) {
    auto* l = dynamic_cast<tlabel*>(w->component(i));
    // Takes the labels of this page that begin at or below the lower edge of the solid sample,
    // which leaves out the captions further up.
    if (!l || l->Parent() != page || l->Top() < w->solidsample->Top() + w->solidsample->Height()) continue;
    // The sentence may be split over several labels, so the pieces are joined in component order
    // and compared as a whole.
    text += l->Caption();
    EXPECT_GE(l->Left(), w->transparentsample->Left()) << l->Caption();
    // A label must start beyond the right edge of each of the three lists, so that it cannot
    // overlap a wider one.
    for (tcombobox* c : {w->transparentbackgroundcbox, w->transparentforegroundcbox, w->transparentbackgroundhalftonecbox})
      EXPECT_GE(l->Left(), c->Left() + c->Width()) << l->Caption();
  }
  EXPECT_EQ(text, "どのような組み合わせでも負荷は同じです。");
  delete w;
}
}  // namespace

namespace {
// Saving when the wizard closes: what it changed reaches the disk at once, and
// a save that fails is told to the user in one box while the old file stays.
class PropertyWizardSaving : public wizardfixture {
 protected:
  // Message boxes go into a list and are answered with OK at once, so a failing save can be
  // counted and read without waiting for a user.
  void SetUp() override {
    wizardfixture::SetUp();
    application()->messageboxhandler = [this](const std::string& text, const std::string&, int) {
      boxes.push_back(text);
      return IDOK;
    };
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, so it is taken out while the fixture still
    // exists.
    application()->messageboxhandler = nullptr;
    wizardfixture::TearDown();
  }
  // Looks for the line together with its line end, so "titlefontsize,11" does not match a stored
  // 110.
  bool saved(const std::string& owner, const std::string& line) const {
    return profiletext(owner).find(line + "\r\n") != std::string::npos;
  }
  std::vector<std::string> boxes;
};

TEST_F(PropertyWizardSaving, ClosingSavesEveryPanelItChangedAndOnlyThose) {
  create();
  showpanels(0b1111111111111);
  // Each case does one thing in the wizard and lists the lines that must then be in the panels'
  // files. The FPS panel is the owner in the editor cases because the wizard opens with it
  // selected.
  struct {
    const char* what;
    std::function<void(Tpropertywizardform*)> act;
    std::vector<std::pair<const char*, const char*>> lines;  // owner, line
    // Says whether the change goes to all the panels. The battery panel serves as the witness: no
    // case aims at it alone, so its file may exist only when this is true.
    bool allpanels;
  } cases[] = {
      {"a panel unticked", [](auto* w) { w->monitorcboxes[3]->userclick(); }, {{"cpuloadpanel", "visible,0"}}, false},
      {"the left gauge colour",
       [this](auto* w) {
         // clRed has its red in the lowest byte, so the profile holds it as 255.
         dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{clRed, {}});
         w->gaugeleftcolorpalettebutton->DblClick();
       },
       {{"fpspanel", "gaugeleftcolor,255"}},
       false},
      {"the title font",
       [this](auto* w) {
         // One answer yields two lines in the file, since name and size are stored apart.
         dialogs.fontanswers.push_back(tfontchoice{"Liberation Serif", 11, fsBold});
         w->changetitlefontbutton->userclick();
       },
       {{"fpspanel", "titlefontname,Liberation Serif"}, {"fpspanel", "titlefontsize,11"}},
       false},
      {"the lower-limit correction", [](auto* w) { w->processingmodecbox->userselect(1); },
       {{"cpuloadpanel", "processingmode,1"}}, false},
      {"free memory with the cache", [](auto* w) { w->freememorycalculatetypecbox->userselect(1); },
       {{"freememorysizepanel", "freememorysizepanel_containvcache,1"}}, false},
      {"interlace on every panel", [](auto* w) { w->interlacecbox->userselect(1); },
       {{"cpuloadpanel", "interlace,1"}, {"threadcountpanel", "interlace,1"}}, true},
      {"solid backgrounds", [](auto* w) { w->transparentbackgroundcbox->userselect(0); },
       {{"diskcachesizepanel", "transparentbackground,0"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the files left by the case before, so a file found later was written by this one.
    for (int i = 0; i < Tmainform::panelcount; ++i)
      std::filesystem::remove(dir / "profile" / ("profile_" + form->panel(i)->name()));
    auto* w = open<Tpropertywizardform>();
    c.act(w);
    // Saving takes place when the wizard closes, so the files are read only after this.
    delete w;
    for (auto [owner, line] : c.lines) EXPECT_TRUE(saved(owner, line)) << owner << ": " << profiletext(owner);
    // A panel the wizard left alone writes nothing yet.
    EXPECT_EQ(std::filesystem::exists(dir / "profile" / "profile_batteryrestpanel"), c.allpanels);
  }
  // None of the saves failed, so no box was shown.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PropertyWizardSaving, AFailedSaveShowsOneBoxAndEndsWithOneLineAtExit) {
  // Written before the main form is created, so a known old file is there to be compared
  // afterwards.
  writeprofile("mainform", "firstboot,0\r\n");
  create();
  std::filesystem::path file = dir / "profile" / "profile_mainform";
  // Leaves the file readable but not writable, which makes the save at closing fail.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  auto* w = open<Tpropertywizardform>();
  // Gives the main form something to save; without a change the failure could not be brought
  // about.
  w->verticalcbox->userselect(1);
  delete w;
  ASSERT_EQ(boxes.size(), 1u);
  // The box has to name the file as well as the system's reason, so that the user can act on it.
  EXPECT_NE(boxes[0].find(file.string()), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Permission denied"), std::string::npos) << boxes[0];
  EXPECT_EQ(profiletext("mainform"), "firstboot,0\r\n");
  // At exit no box can show: one line on standard error names the file.
  testing::internal::CaptureStderr();
  // Destroying the main form tries the save again, inside the captured stretch. The count of boxes
  // must stay at one.
  form.reset();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(file.string()), std::string::npos) << err;
  EXPECT_EQ(profiletext("mainform"), "firstboot,0\r\n");
}

// A full disk (a small tmpfs filled up): the old profile survives whole and the box says why.
TEST_F(PropertyWizardSaving, AFullDiskKeepsTheOldProfileAndSaysSo) {
  std::filesystem::path folder = dir / "profile";
  tcommandresult mounted = run("mount -t tmpfs -o size=64k tmpfs '" + folder.string() + "' 2>&1");
  // Skipping returns from the test here, before the unmounting object below exists, so nothing is
  // unmounted that was not mounted.
  if (mounted.status != 0) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << mounted.output;
  // Unmounts in its destructor, so the file system also goes away when an ASSERT leaves the test
  // early. The lazy -l detaches the folder even while something in it is still open.
  struct tunmount {
    std::filesystem::path p;
    ~tunmount() { run("umount -l '" + p.string() + "'"); }
  } unmount{folder};
  const std::string old = "firstboot,0\r\nvertical,0\r\n";
  // Written after the mount, since a file put in the folder earlier would be hidden by it.
  writeprofile("mainform", old);
  create();
  {
    // Fills the rest of the disk with blocks of 4096 bytes, at most 16 of them in 64k. Flushing
    // each one makes the lack of space show at once, and the loop ends at the first write or flush
    // that fails.
    std::ofstream filler(folder / "filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }
  auto* w = open<Tpropertywizardform>();
  // This and the next line change two owners, the main form and the CPU panel. Both saves fail,
  // yet one box has to name both files.
  w->verticalcbox->userselect(1);
  w->monitorcboxes[3]->userclick();
  delete w;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find((folder / "profile_mainform").string()), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("No space left on device"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("profile_cpuloadpanel"), std::string::npos) << boxes[0];
  EXPECT_EQ(profiletext("mainform"), old);
  testing::internal::CaptureStderr();
  // The exit save fails again on the full disk. Its messages are captured and dropped; what counts
  // is that the old profile is still whole.
  form.reset();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(profiletext("mainform"), old);
}
}  // namespace

namespace {
// Each swatch and font button of the gauge editor stands for its own property, loaded from the
// selected panel and written back to it.
TEST_F(PropertyWizard, EachSwatchAndFontButtonMapsToItsOwnProperty) {
  create();
  tgaugepanel* p = form->cpuloadpanel;
  // Four different values, so a swatch that loads a neighbour's property shows the wrong colour.
  p->setGaugeLeftColor(0x000011);
  p->setGaugeRightColor(0x000022);
  p->setTitleColor(0x000033);
  p->setValueColor(0x000044);
  auto* w = open<Tpropertywizardform>();
  w->configrationlist->userselect(w->configrationlist->RootItem()->Item(3));
  ASSERT_EQ(w->selectedpanel(), p);
  // Loaded is what the swatch must show on selecting the panel, chosen what the dialog returns.
  // The two differ for each swatch, so a write that did not happen is noticed.
  struct {
    tcolorpalettebutton* swatch;
    tcolor (tgaugepanel::*get)() const;
    tcolor loaded, chosen;
  } swatches[] = {{w->gaugeleftcolorpalettebutton, &tgaugepanel::GaugeLeftColor, 0x000011, 0x0000A1},
                  {w->gaugerightcolorpalettebutton, &tgaugepanel::GaugeRightColor, 0x000022, 0x0000A2},
                  {w->titlecolorpalettebutton, &tgaugepanel::TitleColor, 0x000033, 0x0000A3},
                  {w->valuecolorpalettebutton, &tgaugepanel::ValueColor, 0x000044, 0x0000A4}};
  for (auto& c : swatches) EXPECT_EQ(c.swatch->Color(), c.loaded) << c.swatch->name();
  for (auto& c : swatches) {
    SCOPED_TRACE(c.swatch->name());
    dialogs.coloranswers.push_back(tscripteddialogs::coloranswer{c.chosen, {}});
    c.swatch->DblClick();
    EXPECT_EQ((p->*c.get)(), c.chosen);
    EXPECT_EQ(c.swatch->Color(), c.chosen);
  }
  // A second round after all four writes, as a later swatch could have overwritten the property of
  // an earlier one.
  for (auto& c : swatches) EXPECT_EQ((p->*c.get)(), c.chosen) << c.swatch->name();  // no swatch wrote another's
  // Each button has the font it must change and the other one, which must keep both name and size.
  struct {
    tbutton* button;
    tfont& (tgaugepanel::*font)() const;
    tfont& (tgaugepanel::*other)() const;
    tfontchoice chosen;
  } fonts[] = {{w->changetitlefontbutton, &tgaugepanel::TitleFont, &tgaugepanel::ValueFont, {"Liberation Serif", 11, fsBold}},
               {w->changevaluefontbutton, &tgaugepanel::ValueFont, &tgaugepanel::TitleFont, {"Liberation Mono", 13, fsItalic}}};
  for (auto& c : fonts) {
    SCOPED_TRACE(c.button->name());
    // Copies are taken before the click; comparing after it with the font itself would prove
    // nothing.
    std::string othername = (p->*c.other)().Name();
    int othersize = (p->*c.other)().Size();
    dialogs.fontanswers.push_back(c.chosen);
    c.button->userclick();
    EXPECT_EQ(dialogs.fontcalls.back().font.name, "Arial");  // the panel's own font went in
    EXPECT_EQ((p->*c.font)().Name(), c.chosen.name);
    EXPECT_EQ((p->*c.font)().Size(), c.chosen.size);
    EXPECT_EQ((p->*c.other)().Name(), othername);
    EXPECT_EQ((p->*c.other)().Size(), othersize);
  }
  // Each button opens the dialog with its own working font.
  dialogs.fontanswers.push_back(std::nullopt);
  // Cancelled, so only the font passed in matters. It is still the one chosen for the title,
  // although the value button was used since.
  w->changetitlefontbutton->userclick();
  EXPECT_EQ(dialogs.fontcalls.back().font.name, "Liberation Serif");
  dialogs.fontanswers.push_back(std::nullopt);
  w->changevaluefontbutton->userclick();
  EXPECT_EQ(dialogs.fontcalls.back().font.name, "Liberation Mono");
  delete w;
}

// A repaint brings the page list, the page label and the buttons in line with the page shown.
TEST_F(PropertyWizard, PaintingUpdatesTheNavigation) {
  create();
  writeprofile("propertywizardform", "lastpage,0\r\n");
  auto* w = open<Tpropertywizardform>();
  // Changes the page on the notebook itself, without the wizard's buttons or list, and the
  // explicit call of FormPaint then has to bring the rest into line.
  w->propertynote->setPageIndex(13);  // behind the wizard's back
  w->FormPaint(w);
  EXPECT_EQ(w->PageLabel->Caption(), "Property: 13/13");
  EXPECT_EQ(w->PropertyListCBox->ItemIndex(), 13);
  EXPECT_FALSE(w->NextButton->Enabled());
  EXPECT_TRUE(w->PrevButton->Enabled());
  delete w;
}

// The see-through lists open on the CPU panel's state, each on its own property.
TEST_F(PropertyWizard, SeeThroughListsOpenOnTheCpuPanelsState) {
  create();
  // The combinations are picked so that no two properties agree in all four cases. A list that
  // read the wrong one would fail at least once.
  struct {
    bool background, foreground, halftone;
  } cases[] = {{true, false, false}, {false, true, true}, {false, false, true}, {true, true, false}};
  for (auto c : cases) {
    // Set before each opening, because the lists take their state when the wizard opens.
    form->cpuloadpanel->setTransparentBackground(c.background);
    form->cpuloadpanel->setTransparentForeground(c.foreground);
    form->cpuloadpanel->setTransparentBackgroundHalftone(c.halftone);
    auto* w = open<Tpropertywizardform>();
    EXPECT_EQ(w->transparentbackgroundcbox->ItemIndex(), c.background ? 1 : 0);
    EXPECT_EQ(w->transparentforegroundcbox->ItemIndex(), c.foreground ? 1 : 0);
    EXPECT_EQ(w->transparentbackgroundhalftonecbox->ItemIndex(), c.halftone ? 1 : 0);
    delete w;
  }
}

// The wizard's colour dialog is named so that its custom colours live in customcolors_colordialogex.
TEST_F(PropertyWizard, ItsColourDialogNamesTheCustomColourFile) {
  create();
  auto* w = open<Tpropertywizardform>();
  EXPECT_EQ(w->colordialogex->name(), "colordialogex");
  EXPECT_EQ(w->colordialogex->customcolorfile(), (dir / "profile" / "customcolors_colordialogex").string());
  delete w;
  // The file must be there after closing although no colour was chosen in this test.
  EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "customcolors_colordialogex"));
}
}  // namespace
