// Dialog widgets on a real X server, drawn by FLTK over the form's picture.
#include "xdialog.h"

#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

namespace {
struct tsampleform : tform {
  explicit tsampleform(tcomponent* owner) : tform(owner) {
    setCaption("Widgets");
    setBorderStyle(bsDialog);
    setClientWidth(360);
    setClientHeight(220);
    tfont f;
    f.setName("ＭＳ Ｐゴシック");
    f.setHeight(-12);
    setFont(f);
    label = new tlabel(this);
    label->SetBounds(10, 10, 0, 0);
    label->setCaption("実行要素(&E)");
    label->setParent(this);
    edit = new tedit(this);
    edit->SetBounds(100, 8, 200, 22);
    edit->setParent(this);
    label->FocusControl = edit;
    check = new tcheckbox(this);
    check->SetBounds(10, 40, 200, 20);
    check->setCaption("CPU負荷(&I)");
    check->setParent(this);
    combo = new tcombobox(this);
    combo->SetBounds(10, 70, 150, 22);
    combo->setParent(this);
    combo->setItems({"使用しない", "使用する"});
    combo->setItemIndex(0);
    ok = new tbutton(this);
    ok->SetBounds(270, 180, 80, 24);
    ok->setCaption("閉じる(&C)");
    ok->setDefault(true);
    ok->setCancel(true);
    ok->ModalResult = mrOk;
    ok->setParent(this);
    bar = new tstatusbar(this);
    bar->setPanels({{"", 50}});
    bar->setParent(this);
    AfterConstruction();
  }
  tlabel* label;
  tedit* edit;
  tcheckbox* check;
  tcombobox* combo;
  tbutton* ok;
  tstatusbar* bar;
};
}  // namespace

TEST_F(XDialogs, WidgetsShowOverTheFormAndTakeKeys) {
  tsampleform f(nullptr);
  f.SetBounds(100, 100, f.Width(), f.Height());
  f.Show();
  Window w = Window(f.Handle());
  ASSERT_TRUE(until([&] { return viewable(w); }));
  pump(300);
  screenshot("widgets");
  sendkey(w, XK_Tab);
  ASSERT_TRUE(until([&] { return f.ActiveControl() != nullptr; }));
}
