/*
 * Builds and runs a dialog that ties a sound or program file to an event. The tree selection
 * decides which setting the edit box stands for, and selectedevent and category turn that
 * selection into what the other handlers test. Edits go straight through a pointer in host_ to the
 * caller's setting, so there is no separate apply step. Controls are created in code first, then
 * the handlers are attached, and AfterConstruction comes last. The profile opened in FormCreate
 * remembers the last page until FormDestroy writes it back.
 */
#include "dialogs/_eventwizardform.h"

#include "dialogs/place.h"
#include "dialogs/simpletreeview.h"
#include "gauge/panelevents.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/imagelist.h"
#include "util/profiler.h"
#include "util/systemhelpers.h"

namespace {
// These texts are both the labels in the tree and the keys the handlers compare node texts with,
// so build and the handlers must keep using the same constants.
const char* const soundcategory = "サウンド";
const char* const programcategory = "外部プログラム実行";
const char* const cpureleaseevent = "CPU解放時";

// Restores the main window's stay-on-top however the file dialog ends.
struct tstayontopaside {
  twizardhost& host;
  bool was;
  // The old state is read in the initialiser list, before the body switches it off. The destructor
  // puts it back on early returns and exceptions as well.
  explicit tstayontopaside(twizardhost& h) : host(h), was(h.stayontop()) { host.setstayontop(false); }
  ~tstayontopaside() { host.setstayontop(was); }
};
}  // namespace

// host_ is a copy, but its wavefileatendcpubusy still points at the caller's string, which must
// therefore outlive the dialog. build has to run first, because the lines below dereference the
// controls it creates.
Teventwizardform::Teventwizardform(tcomponent* owner, const twizardhost& host) : tform(owner), host_(host) {
  build();
  CenterOnScreen();
  OnCreate = [this](tobject* s) { FormCreate(s); };
  OnDestroy = [this](tobject* s) { FormDestroy(s); };
  OnClose = [this](tobject* s, tcloseaction& a) { FormClose(s, a); };
  eventlist->OnChange = [this](tobject* s, ttreenode* n) { eventlistChange(s, n); };
  eventlist->OnDblClick = [this](tobject* s) { eventlistDblClick(s); };
  executeelementedit->OnChange = [this](tobject* s) { executeelementeditChange(s); };
  executeelementbrowsebutton->OnClick = [this](tobject* s) { executeelementbrowsebuttonClick(s); };
  executeelementtestbutton->OnClick = [this](tobject* s) { executeelementtestbuttonClick(s); };
  AfterConstruction();
}

Teventwizardform::~Teventwizardform() {
  // Here, while the members still live: the form's own destructor comes too late.
  DoDestroy();
  // Cleared so that the base destructor cannot call back into FormDestroy after this class's
  // members are gone.
  OnDestroy = nullptr;
}

void Teventwizardform::build() {
  setname("eventwizardform");
  setCaption("イベントウィザード - Event Wizard");
  setBorderStyle(bsDialog);
  setClientWidth(561);
  setClientHeight(379);
  tfont f;
  f.setName("ＭＳ Ｐゴシック");
  f.setHeight(-12);
  setFont(f);

  PropertyListCBox = place<tcombobox>(this, this, "PropertyListCBox", 8, 8, 545, 20);
  PropertyNote = place<tnotebook>(this, this, "PropertyNote", 8, 36, 545, 282);
  tpage* page = PropertyNote->addPage("イベントコントロール");
  PageLabel = place<tlabel>(this, this, "PageLabel", 8, 332, 0, 0);
  PageLabel->setCaption("Event: 0/0");
  tfont underlined = f;
  underlined.setStyle(fsUnderline);
  auto button = [&](twincontrol* parent, const char* name, int left, int top, const char* caption) {
    auto* b = place<tbutton>(this, parent, name, left, top, 81, 25);
    b->setCaption(caption);
    b->setFont(underlined);
    return b;
  };
  PrevButton = button(this, "PrevButton", 298, 326, "<< 戻る(&P)");
  NextButton = button(this, "NextButton", 384, 326, "次へ(&N)");
  okbutton = button(this, "okbutton", 472, 326, "閉じる(&C)");
  // Enter and Escape both press this button. There is nothing to cancel, since each edit has
  // already reached the setting.
  okbutton->setDefault(true);
  okbutton->setCancel(true);
  okbutton->ModalResult = mrOk;
  StatusBar = place<tstatusbar>(this, this, "StatusBar", 0, 0, 0, 0);

  // The four lines sit at 8, 24, 40 and 56, which keeps them clear of the edit box at 82.
  int y = 8;
  for (const char* t : {"いくつかのイベントを設定することができます。",
                        "変更したいイベント項目を選択し、「実行要素」に対象ファイル名を入力して下さい。",
                        "対象ファイルがWaveファイルである場合、「beep」という文字列を設定することでbeep音を鳴らすこともで",
                        "きます。"}) {
    place<tlabel>(this, page, nullptr, 8, y, 0, 0)->setCaption(t);
    y += 16;
  }
  executeelementedit = place<tedit>(this, page, "executeelementedit", 96, 82, 272, 21);
  executeelementtitlelabel = place<tlabel>(this, page, "executeelementtitlelabel", 16, 86, 0, 0);
  executeelementtitlelabel->setCaption("実行要素(&E)");
  executeelementtitlelabel->FocusControl = executeelementedit;
  executeelementbrowsebutton = place<tbutton>(this, page, "executeelementbrowsebutton", 376, 80, 75, 25);
  executeelementbrowsebutton->setCaption("参照(&B)");
  executeelementtestbutton = place<tbutton>(this, page, "executeelementtestbutton", 458, 80, 75, 25);
  executeelementtestbutton->setCaption("テスト(&T)");
  // Disabled until an event is selected; eventlistChange then switches the same four controls
  // together.
  for (twidget* w : std::initializer_list<twidget*>{executeelementtitlelabel, executeelementedit,
                                                    executeelementbrowsebutton, executeelementtestbutton})
    w->setEnabled(false);

  imagelist = new timagelist(this);
  imagelist->setname("imagelist");
  // The order here defines the image numbers passed to item below: 0 root, 1 closed category, 2
  // open category, 3 and 4 event.
  for (teventpicture p : {eproot, epcategory, epcategoryopen, epevent, epevent}) imagelist->Add(eventpicture(p));
  eventlist = place<tsimpletreeview>(this, page, "eventlist", 16, 120, 513, 145);
  eventlist->setIndent(19);
  eventlist->HideSelection = false;
  eventlist->setImages(imagelist);
  // A null parent makes a top-level node. The two -1 values mean no state image and no overlay.
  auto item = [this](ttreenode* parent, const char* text, int image, int selected) {
    ttreenode* n = parent ? eventlist->Items().AddChild(parent, text) : eventlist->Items().Add(nullptr, text);
    n->setImageIndex(image);
    n->setSelectedIndex(selected);
    n->setStateIndex(-1);
    n->setOverlayIndex(-1);
    return n;
  };
  ttreenode* root = item(nullptr, "イベント", 0, 0);
  ttreenode* sound = item(root, soundcategory, 1, 2);
  item(sound, cpureleaseevent, 4, 4);
  eventlist->itemschanged();

  opendialog = new topendialog(this);
  opendialog->setname("opendialog");

  // The tree before the element's controls, as a user reads the page.
  eventlist->setTabOrder(-1);
  PropertyListCBox->setTabOrder(0);
  PropertyNote->setTabOrder(1);
  PrevButton->setTabOrder(2);
  NextButton->setTabOrder(3);
  okbutton->setTabOrder(4);
}

void Teventwizardform::FormCreate(tobject*) {
  // Uses the name set in build, giving profile_eventwizardform; renaming the form would lose the
  // remembered page.
  profile_ = std::make_unique<tprofiler>("profile_" + name());
  // One entry per page in page order, so a combo box index is also a page index.
  for (const std::string& p : PropertyNote->Pages()) PropertyListCBox->addItem(p);
  if (ttreenode* root = eventlist->RootItem()) root->Expand(true);
  eventlist->statechanged();
  PropertyNote->setPageIndex(profile_->readinteger("lastpage", 1));  // outside the pages: ignored
  // Reads the page back instead of reusing the stored number. The default 1 lies outside a
  // notebook with the single page 0, and the combo box must show the page that is really open.
  PropertyListCBox->setItemIndex(PropertyNote->PageIndex());
}

void Teventwizardform::FormDestroy(tobject*) {
  // Without a profile there is nothing to save: either FormCreate never ran or an earlier call has
  // already reset it. That makes a second call harmless.
  if (!profile_) return;
  profile_->writeinteger("lastpage", PropertyNote->PageIndex());
  profile_.reset();
}

// Asks the framework to free the form on closing instead of just hiding it.
void Teventwizardform::FormClose(tobject*, tcloseaction& action) { action = caFree; }

// An event sits at least two levels below the root. The root, another top-level node, or a
// category such as サウンド gives null; CPU解放時 has サウンド as its parent and is returned.
ttreenode* Teventwizardform::selectedevent() const {
  ttreenode* n = eventlist->Selected();
  ttreenode* root = eventlist->RootItem();
  if (!n || n == root || !n->Parent() || n->Parent() == root) return nullptr;
  return n;
}

// Empty when no event is selected. That equals neither category constant, so callers comparing
// against them do nothing.
std::string Teventwizardform::category() const {
  ttreenode* n = selectedevent();
  return n ? n->Parent()->Text() : std::string();
}

void Teventwizardform::eventlistChange(tobject*, ttreenode*) {
  ttreenode* n = selectedevent();
  for (twidget* w : std::initializer_list<twidget*>{executeelementedit, executeelementbrowsebutton,
                                                    executeelementtestbutton, executeelementtitlelabel})
    w->setEnabled(n != nullptr);
  // Loads the stored file name into the box. Should setText raise OnChange,
  // executeelementeditChange merely writes the same text back.
  if (n && category() == soundcategory && n->Text() == cpureleaseevent)
    executeelementedit->setText(*host_.wavefileatendcpubusy);
}

void Teventwizardform::eventlistDblClick(tobject* sender) { executeelementbrowsebuttonClick(sender); }

// Runs on each change of the text and stores it unchecked, even half typed. The selection is
// tested again because the one edit box serves whichever event is selected.
void Teventwizardform::executeelementeditChange(tobject*) {
  ttreenode* n = selectedevent();
  if (n && category() == soundcategory && n->Text() == cpureleaseevent)
    *host_.wavefileatendcpubusy = executeelementedit->Text();
}

void Teventwizardform::executeelementbrowsebuttonClick(tobject*) {
  // Double-clicks arrive here too, so one on the root or a category ends without opening a dialog.
  if (!selectedevent()) return;
  std::string c = category();
  // Lowers the main window so that it cannot cover the file dialog. Being a local object, it also
  // restores the state on the return in the last branch.
  tstayontopaside aside(host_);
  if (c == soundcategory)
    opendialog->Filter = "WavePCM波形ファイル(*.wav)|*.wav";
  else if (c == programcategory)
    opendialog->Filter = "EXE実行ファイル(*.exe)|*.exe";
  else
    return;
  // A cancelled dialog leaves the box as it was. A chosen name is only put in the box here;
  // storing it is left to executeelementeditChange.
  if (opendialog->Execute()) executeelementedit->setText(opendialog->FileName);
}

// Tries what the box holds now, so a name can be tested right after typing. With no event selected
// the category is empty and nothing runs.
void Teventwizardform::executeelementtestbuttonClick(tobject*) {
  std::string c = category(), element = executeelementedit->Text();
  if (c == soundcategory)
    playelement(element);
  else if (c == programcategory)
    executefileifexists(element);
}
