// Dialog widgets without a screen: focus order, the keys dialogs take, the
// events each kind fires, notebook pages, what reaches the peers, modal loops.
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include "platform/fake/headlesswidgets.h"
#include "platform/fake/headlesswindow.h"
#include "platform/fake/manualloop.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace {

// The form owns the new widget whatever its parent is, so deleting the form frees it. Labels are
// made with a zero size and fit themselves to their caption.
template <class T>
T* make(tform* f, twincontrol* parent, int x, int y, int w, int h, const std::string& caption = "") {
  auto* c = new T(f);
  c->SetBounds(x, y, w, h);
  if (!caption.empty()) c->setCaption(caption);
  c->setParent(parent);
  return c;
}

// A form with one widget of each common kind. Their handlers add words to one log, so a test can
// compare the presses and their order as a single string.
class Widgets : public ::testing::Test {
 protected:
  // The order of creation is also the tab order the tests expect: edit, check, combo, ok, other.
  // The ok button starts out as both default and cancel button, so Enter and Escape both press it
  // until a test changes that.
  void SetUp() override {
    useheadlessforms();
    form = new tform(nullptr);
    form->setClientWidth(300);
    form->setClientHeight(200);
    form->AfterConstruction();
    edit = make<tedit>(form, form, 10, 10, 100, 22);
    label = make<tlabel>(form, form, 120, 10, 0, 0, "実行要素(&E)");
    label->FocusControl = edit;
    check = make<tcheckbox>(form, form, 10, 40, 100, 20, "CPU負荷(&I)");
    combo = make<tcombobox>(form, form, 10, 70, 100, 22);
    combo->setItems({"無効", "有効"});
    ok = make<tbutton>(form, form, 200, 170, 80, 24, "閉じる(&C)");
    other = make<tbutton>(form, form, 110, 170, 80, 24, "次へ(&N)");
    ok->setDefault(true);
    ok->setCancel(true);
    ok->OnClick = [this](tobject*) { log += "ok "; };
    other->OnClick = [this](tobject*) { log += "next "; };
    check->OnClick = [this](tobject*) { log += "check "; };
  }
  // A test whose form was already freed sets the pointer to null, which makes this delete do
  // nothing.
  void TearDown() override { delete form; }
  // Sends the press and the release, as a real keystroke does.
  void key(int k, tshiftstate s = 0) {
    form->injectkey(true, k, s);
    form->injectkey(false, k, s);
  }

  tmanualloop loop;
  tform* form = nullptr;
  tedit* edit;
  tlabel* label;
  tcheckbox* check;
  tcombobox* combo;
  tbutton *ok, *other;
  std::string log;
};

TEST_F(Widgets, TabVisitsFocusableWidgetsInTabOrderBothWays) {
  std::vector<twidget*> seen;
  // One more Tab than there are stops, to show the wrap from the last back to the first.
  for (int i = 0; i < 6; ++i) {
    key(vk::Tab);
    seen.push_back(form->ActiveControl());
  }
  // The label is skipped; after the last stop the first comes again.
  EXPECT_EQ(seen, (std::vector<twidget*>{edit, check, combo, ok, other, edit}));
  key(vk::Tab, ssShift);
  EXPECT_EQ(form->ActiveControl(), other);

  // A disabled or hidden widget is no stop; TabOrder reorders.
  check->setEnabled(false);
  combo->setVisible(false);
  other->setTabOrder(-1);
  seen.clear();
  // The focus is on the last button at this point, so the round starts again at the edit.
  for (int i = 0; i < 3; ++i) {
    key(vk::Tab);
    seen.push_back(form->ActiveControl());
  }
  EXPECT_EQ(seen, (std::vector<twidget*>{edit, ok, other}));
}

TEST_F(Widgets, EnterAndEscapePressTheDefaultAndCancelButtons) {
  // Splits the two roles, so the log tells Enter from Escape.
  ok->setCancel(false);
  other->setCancel(true);
  edit->SetFocus();
  key(vk::Return);
  EXPECT_EQ(log, "ok ");
  key(vk::Escape);
  EXPECT_EQ(log, "ok next ");
  // A focused button takes Enter itself, and Space.
  other->SetFocus();
  // The button with the focus wins over the default button: both keys press other, although ok is
  // still the default.
  key(vk::Return);
  key(vk::Space);
  EXPECT_EQ(log, "ok next next next ");
  // A disabled default button is not pressed.
  ok->setEnabled(false);
  edit->SetFocus();
  key(vk::Return);
  EXPECT_EQ(log, "ok next next next ");
}

TEST_F(Widgets, AcceleratorsClickToggleOrFocus) {
  combo->SetFocus();
  key('N', ssAlt);
  EXPECT_EQ(log, "next ");
  // A check box accelerator takes the focus as well as toggling, and the toggle fires OnClick.
  key('I', ssAlt);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(form->ActiveControl(), check);
  EXPECT_EQ(log, "next check ");
  // Outside an edit the letter alone works too; a label's letter focuses its control.
  key('E');
  EXPECT_EQ(form->ActiveControl(), edit);
  // In an edit a letter is a character, not an accelerator.
  key('C');
  EXPECT_EQ(log, "next check ");
  // "&&" is a plain ampersand.
  other->setCaption("A&&B");
  EXPECT_EQ(other->Accelerator(), 0);
  EXPECT_EQ(ok->Accelerator(), 'C');
  EXPECT_EQ(stripaccelerators("<< 戻る(&P) && x"), "<< 戻る(P) & x");
}

// The key reaches the handler by reference, and setting it to 0 ends its journey: the default
// button never sees Enter.
TEST_F(Widgets, KeyPreviewSeesKeysFirstAndCanEatThem) {
  form->KeyPreview = true;
  std::vector<int> keys;
  form->OnKeyDown = [&](tobject*, int& k, tshiftstate) {
    keys.push_back(k);
    if (k == vk::Return) k = 0;
  };
  edit->SetFocus();
  key(vk::Return);
  key(vk::Escape);
  EXPECT_EQ(keys, (std::vector<int>{vk::Return, vk::Escape}));
  EXPECT_EQ(log, "ok ");  // Enter eaten, Escape went on to the cancel button
  // Without preview a focused widget's form sees only what the dialog did not use.
  form->KeyPreview = false;
  keys.clear();
  // Escape is used up by the cancel button and never reaches the form; F1 means nothing to the
  // dialog, so the form gets it.
  key(vk::Escape);
  key(vk::F1);
  EXPECT_EQ(keys, (std::vector<int>{vk::F1}));
}

TEST_F(Widgets, EachKindFiresItsEventsAsTheSystemControlsDo) {
  int changes = 0;
  edit->OnChange = [&](tobject*) { ++changes; };
  // Setting the same text twice counts as one change, and the user's typing makes the second.
  edit->setText("beep");
  edit->setText("beep");
  edit->usertext("beep.wav");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(edit->Text(), "beep.wav");

  int picks = 0;
  combo->OnChange = [&](tobject*) { ++picks; };
  // Choosing by code is silent, unlike the user's choice below.
  combo->setItemIndex(1);
  EXPECT_EQ(picks, 0);
  // Moves from 1 to 0 and counts. The repeat changes nothing, and 5 is beyond the two items, so
  // picks stays at 1.
  combo->userselect(0);
  combo->userselect(0);
  combo->userselect(5);
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(combo->Text(), "無効");
  // By code, an index out of range clears the choice instead of being ignored.
  combo->setItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");

  // For a check box, a change by code does fire OnClick, but only when the state really changes:
  // three calls, two events.
  check->setChecked(true);
  check->setChecked(true);
  check->setChecked(false);
  EXPECT_EQ(log, "check check ");

  // A focused list steps with the arrow keys, Home and End; each step is a change.
  combo->setItems({"01fps", "02fps", "03fps"});
  combo->setItemIndex(0);
  combo->SetFocus();
  picks = 0;
  struct {
    int key, index;
  } steps[] = {{vk::Down, 1}, {vk::Down, 2}, {vk::Down, 2}, {vk::Up, 1}, {vk::Home, 0}, {vk::End, 2}};
  for (auto st : steps) {
    key(st.key);
    EXPECT_EQ(combo->ItemIndex(), st.index) << st.key;
  }
  // Six keys make five changes, because the third one, Down on the last item, has nowhere to go.
  EXPECT_EQ(picks, 5);
}

TEST_F(Widgets, NotebookShowsOnePageAndDropsTheFocusOfAHiddenOne) {
  auto* nb = make<tnotebook>(form, form, 20, 30, 200, 100);
  tpage* p0 = nb->addPage("導入");
  tpage* p1 = nb->addPage("概要");
  auto* onpage1 = make<tcheckbox>(form, p1, 5, 6, 80, 20, "x");
  // The first page added is the one shown, so the check box on the second is neither showing nor
  // able to take the focus.
  EXPECT_EQ(nb->PageIndex(), 0);
  EXPECT_TRUE(p0->Showing());
  EXPECT_FALSE(onpage1->Showing());
  EXPECT_FALSE(onpage1->CanFocus());
  int changed = 0;
  nb->OnPageChanged = [&](tobject*) { ++changed; };
  nb->setPageIndex(1);
  // Page numbers outside the range are ignored, so only the move to page 1 is counted.
  nb->setPageIndex(14);
  nb->setPageIndex(-1);
  EXPECT_EQ(nb->PageIndex(), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(p0->Showing());
  onpage1->SetFocus();
  EXPECT_EQ(form->ActiveControl(), onpage1);
  nb->setPageIndex(0);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // A page's control sits in form coordinates through the notebook.
  EXPECT_EQ(onpage1->FormRect(), (trect{25, 36, 105, 56}));
  EXPECT_EQ(nb->Pages(), (std::vector<std::string>{"導入", "概要"}));
}

TEST_F(Widgets, PeersShowTextBoundsVisibilityAndMatchedFonts) {
  tfont gothic;
  gothic.setName("ＭＳ Ｐゴシック");
  gothic.setHeight(-12);
  // The edit has no font of its own and takes the form's, while the label below keeps the one it
  // is given. Peers get the matched family that is really used, not the name that was asked for.
  form->setFont(gothic);
  tfont arial;
  arial.setName("Arial");
  arial.setHeight(-11);
  auto* own = make<tlabel>(form, form, 5, 100, 0, 0, "Code Name - x.");
  own->setFont(arial);

  theadlesspeer* pe = theadlesspeer::of(edit);
  theadlesspeer* po = theadlesspeer::of(own);
  ASSERT_NE(pe, nullptr);
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(pe->fontfamily, "IPAPGothic");
  EXPECT_EQ(pe->fontsize, 12);
  EXPECT_EQ(po->fontfamily, "Liberation Sans");
  EXPECT_EQ(po->fontsize, 11);
  edit->setText("Quellix .");
  EXPECT_EQ(pe->text, "Quellix .");
  edit->SetBounds(12, 14, 90, 20);
  // Bounds are kept as edges, not sizes: 12 + 90 is 102 and 14 + 20 is 34.
  EXPECT_EQ(pe->bounds, (trect{12, 14, 102, 34}));
  edit->setVisible(false);
  EXPECT_FALSE(pe->visible);
  edit->setEnabled(false);
  EXPECT_FALSE(pe->enabled);
  // Auto-sized to the text as drawn (without the accelerator mark), at its font's height.
  EXPECT_GT(own->Width(), 40);
  EXPECT_GE(own->Height(), 11);
  // The caption with the mark and the one without must measure the same, since the mark is not
  // drawn as a character.
  int wide = label->Width();
  label->setCaption("実行要素(E)");
  EXPECT_EQ(label->Width(), wide);
}

// ShowModal returns only when the form is done, so the click has to come from a timer within its
// loop. The exact count of 10 shows that the loop ends with that click and no tick follows it.
TEST_F(Widgets, ShowModalKeepsTimersRunningAndEndsOnAButtonsResult) {
  ttimer t(nullptr);
  t.setInterval(33);
  int ticks = 0;
  t.OnTimer = [&](tobject*) {
    if (++ticks == 10) ok->userclick();
  };
  ok->ModalResult = mrOk;
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(ticks, 10);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());
}

TEST_F(Widgets, ClosingAModalFormAsksItAndCanFreeItAfterTheLoop) {
  int queries = 0;
  // The window manager's close, twice: refused once, then allowed.
  form->OnCloseQuery = [&](tobject*, bool& can) {
    can = ++queries == 2;
    // The second request is posted from inside the refused one, because the test body is still
    // waiting in ShowModal.
    if (!can) loop.post([&] { form->injectclose(); });
  };
  // The flag lives apart from the form, so it can still be read once the form is gone.
  bool* freed = new bool(false);
  struct tprobe : tcomponent {
    bool* flag;
    tprobe(tcomponent* o, bool* f) : tcomponent(o), flag(f) {}
    ~tprobe() override { *flag = true; }
  };
  // Owned by the form, so its destructor tells when the form is destroyed.
  new tprobe(form, freed);
  form->OnClose = [](tobject*, tcloseaction& a) { a = caFree; };
  loop.post([&] { form->injectclose(); });
  // A close without a button's result counts as cancel.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(*freed);  // still there when ShowModal returns
  loop.processmessages();
  EXPECT_TRUE(*freed);
  // The form is gone by now, and TearDown must not delete it again.
  form = nullptr;
  delete freed;
}

TEST_F(Widgets, WhileAFormIsModalTheOthersTakeNoInput) {
  tform mainform(nullptr);
  mainform.AfterConstruction();
  int keys = 0, downs = 0;
  mainform.OnKeyDown = [&](tobject*, int&, tshiftstate) { ++keys; };
  mainform.OnMouseDown = [&](tobject*, tmousebutton, tshiftstate, int, int) { ++downs; };
  ok->ModalResult = mrOk;
  // The checks are posted so that they run inside the modal loop; the click at their end lets
  // ShowModal return.
  loop.post([&] {
    EXPECT_TRUE(mainform.InputBlocked());
    EXPECT_FALSE(form->InputBlocked());
    mainform.injectkey(true, 'R', ssCtrl);
    mainform.injectmouse(tformwindowsink::mousedown, mbRight, 0, 5, 5);
    ok->userclick();
  });
  form->ShowModal();
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(downs, 0);
  EXPECT_FALSE(mainform.InputBlocked());
  // The same key and mouse press as before now get through, which shows that the block, not the
  // input, kept the counts at 0.
  mainform.injectkey(true, 'R', ssCtrl);
  mainform.injectmouse(tformwindowsink::mousedown, mbRight, 0, 5, 5);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(downs, 1);
}

// Nothing is posted and no timer runs, so no event could ever close the form. The error must also
// take the form out of its modal state on the way out.
TEST_F(Widgets, AModalLoopThatCanNeverEndFailsInsteadOfHanging) {
  EXPECT_THROW(form->ShowModal(), std::logic_error);
  EXPECT_FALSE(form->Modal());
}

TEST(WidgetIcon, TheProgramIconGoesOnEveryNewForm) {
  useheadlessforms();
  ticon icon;
  icon.images.push_back({2, 1, {0xFF112233u, 0x80FFFFFFu}});
  // Set before the form exists, since the test is about forms created afterwards.
  application()->setIcon(icon);
  tform f(nullptr);
  auto* w = theadlesswindow::of(f.Handle());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->icon, icon);
  // Takes the icon back, as the application is shared with the other tests.
  application()->setIcon(ticon{});
}

}  // namespace
