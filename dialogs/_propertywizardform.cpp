/*
 * Loads the main window's present state into the wizard's controls and passes later choices back
 * through host_. The constructor builds the controls and binds the handlers, then FormCreate fills
 * in the values; handlers that change a panel's settings also note that panel in touched_.
 * Destruction runs FormDestroy, which keeps the page number and saves the host's profile, the
 * noted panels and the custom colours. The gauge editor works on one panel at a time: the tree
 * selection copies its colours and fonts into swatches and two working fonts, and
 * ApplyGaugeSettings writes all six values back together.
 */
#include "dialogs/_propertywizardform.h"

#include <algorithm>

#include "dialogs/colordialogex.h"
#include "dialogs/colorpalettebutton.h"
#include "dialogs/gaugesample.h"
#include "dialogs/simpletreeview.h"
#include "gauge/gaugepanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/freememorysizepanel.h"
#include "platform/graphics/font.h"
#include "platform/ui/application.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/timer.h"
#include "platform/ui/windowsystem.h"
#include "util/profiler.h"

// buildpages comes first because the bindings below dereference the controls it creates.
Tpropertywizardform::Tpropertywizardform(tcomponent* owner, const twizardhost& host) : tform(owner), host_(host) {
  buildpages();
  // Only a starting page: FormCreate replaces it with the stored one, so it stays only when the
  // stored number is negative.
  propertynote->setPageIndex(11);
  CenterOnScreen();

  OnCreate = [this](tobject* s) { FormCreate(s); };
  OnDestroy = [this](tobject* s) { FormDestroy(s); };
  OnClose = [this](tobject* s, tcloseaction& a) { FormClose(s, a); };
  OnPaint = [this](tobject* s) { FormPaint(s); };
  OnKeyDown = [this](tobject* s, int& k, tshiftstate sh) { FormKeyDown(s, k, sh); };
  NextButton->OnClick = [this](tobject* s) { NextButtonClick(s); };
  PrevButton->OnClick = [this](tobject* s) { PrevButtonClick(s); };
  CloseButton->OnClick = [this](tobject* s) { CloseButtonClick(s); };
  PropertyListCBox->OnChange = [this](tobject* s) { PropertyListCBoxChange(s); };
  // The lambda copies h, since the handler runs long after bind's own parameters are gone.
  auto bind = [this](tcombobox* c, void (Tpropertywizardform::*h)(tobject*)) {
    c->OnChange = [this, h](tobject* s) { (this->*h)(s); };
  };
  bind(limitrefreshratecbox, &Tpropertywizardform::limitrefreshratecboxChange);
  bind(processingmodecbox, &Tpropertywizardform::processingmodecboxChange);
  bind(freememorycalculatetypecbox, &Tpropertywizardform::freememorycalculatetypecboxChange);
  bind(selfterminatecbox, &Tpropertywizardform::selfterminatecboxChange);
  bind(verticalcbox, &Tpropertywizardform::verticalcboxChange);
  bind(transparentbackgroundcbox, &Tpropertywizardform::transparentbackgroundcboxChange);
  bind(transparentforegroundcbox, &Tpropertywizardform::transparentforegroundcboxChange);
  bind(transparentbackgroundhalftonecbox, &Tpropertywizardform::transparentbackgroundhalftonecboxChange);
  bind(gaugevisiblecbox, &Tpropertywizardform::gaugevisiblecboxChange);
  bind(interlacecbox, &Tpropertywizardform::interlacecboxChange);
  bind(erasemirrorcbox, &Tpropertywizardform::erasemirrorcboxChange);
  bind(againstwinampmodecbox, &Tpropertywizardform::againstwinampmodecboxChange);
  configrationlist->OnChange = [this](tobject* s, ttreenode* n) { configrationlistChange(s, n); };
  configrationlist->OnEditing = [this](tobject* s, ttreenode* n, bool& a) { configrationlistEditing(s, n, a); };
  changetitlefontbutton->OnClick = [this](tobject* s) { changetitlefontbuttonClick(s); };
  changevaluefontbutton->OnClick = [this](tobject* s) { changevaluefontbuttonClick(s); };
  // Last, so that whatever it sets off finds the controls built and the handlers bound.
  AfterConstruction();
}

Tpropertywizardform::~Tpropertywizardform() {
  // Here, while the members still live: the form's own destructor comes too late.
  DoDestroy();
  // Keeps the base destructor from reaching FormDestroy again once this class's members are gone.
  OnDestroy = nullptr;
}

void Tpropertywizardform::FormCreate(tobject*) {
  // The name was set in buildpages, so the profile is "profile_propertywizardform"; renaming the
  // form would lose the remembered page.
  profile_ = std::make_unique<tprofiler>("profile_" + name());
  // Both fonts must exist before the tree gets a selection below, because configrationlistChange
  // assigns into them.
  titlefont_ = std::make_unique<tfont>();
  valuefont_ = std::make_unique<tfont>();

  for (const char* c : propertypagecaptions) PropertyListCBox->addItem(c);

  ttreenode* root = configrationlist->Items().Add(nullptr, "表示要素");
  // The item's text is its only link to a monitor: configrationlistChange finds the panel by
  // comparing it with treeitem.
  for (const auto& m : propertymonitors) configrationlist->Items().AddChild(root, m.treeitem);
  configrationlist->Items().forall([](ttreenode* n) {
    n->setImageIndex(0);
    n->setSelectedIndex(0);
    n->setStateIndex(-1);
    n->setOverlayIndex(-1);
  });
  configrationlist->itemschanged();
  configrationlist->FullExpand();
  configrationlist->setSelected(root->getFirstChild());

  tcpuloadpanel* cpu = host_.cpuloadpanel;
  verticalcbox->setItemIndex(host_.vertical() ? 1 : 0);
  againstwinampmodecbox->setItemIndex(*host_.againstwinampmode ? 1 : 0);
  selfterminatecbox->setItemIndex(*host_.selfterminate ? 1 : 0);
  erasemirrorcbox->setItemIndex(*host_.erasemirror ? 1 : 0);
  gaugevisiblecbox->setItemIndex(cpu->GaugeVisible() ? 1 : 0);
  interlacecbox->setItemIndex(cpu->Interlace() ? 1 : 0);
  transparentforegroundcbox->setItemIndex(cpu->TransparentForeground() ? 1 : 0);
  transparentbackgroundhalftonecbox->setItemIndex(cpu->TransparentBackgroundHalftone() ? 1 : 0);
  transparentbackgroundcbox->setItemIndex(cpu->TransparentBackground() ? 1 : 0);
  // A stopped timer (interval 0, only from a hand-edited profile) shows the slowest rate.
  int interval = host_.panelcontroltimer->Interval();
  // Inverse of limitrefreshratecboxChange, in whole numbers: 33 ms gives 1000 / 33 - 1 = 29, the
  // "30fps" item. 16 ms gives 61, which the next line cuts to 59, and 2000 ms gives -1, which
  // becomes 0.
  int rate = interval > 0 ? 1000 / interval - 1 : 0;
  limitrefreshratecbox->setItemIndex(rate < 0 ? 0 : rate > 59 ? 59 : rate);
  processingmodecbox->setItemIndex(cpu->ProcessingMode());

  // Checking a box can run monitorcboxClick. The flag lets it show and lay out the panel but keeps
  // it from marking the panel as changed or messaging the main window.
  initializing_ = true;
  for (int i = 0; i < twizardhost::monitorcount; ++i) monitorcboxes[std::size_t(i)]->setChecked(host_.monitors[std::size_t(i)]->Visible());
  initializing_ = false;

  freememorycalculatetypecbox->setItemIndex(host_.freememorysizepanel->ContainVCache() ? 1 : 0);

  // Page 1 is the default when nothing is stored. A number beyond the notebook is cut to the last
  // page, so with 14 pages a stored 20 opens page 13.
  int page = profile_->readinteger("lastpage", 1);
  if (page > propertynote->PageCount() - 1) page = propertynote->PageCount() - 1;
  propertynote->setPageIndex(page);  // a negative page is ignored
  UpdateNavigation();
  repaintsamples();
}

void Tpropertywizardform::FormDestroy(tobject*) {
  // profile_ doubles as the sign that FormCreate has run and FormDestroy has not: it is reset
  // last, so a second call does nothing.
  if (!profile_) return;
  profile_->writeinteger("lastpage", propertynote->PageIndex());
  // A program that ends saves everything itself right after.
  if (host_.windowalive() && !application()->Terminated()) savesettings();
  titlefont_.reset();
  valuefont_.reset();
  profile_.reset();
}

// Closing destroys the form instead of hiding it, and that destruction is what leads to
// FormDestroy and the saving.
void Tpropertywizardform::FormClose(tobject*, tcloseaction& action) { action = caFree; }

// Keeps the list free of duplicates, so a panel changed ten times is saved once. The pointers are
// borrowed; the panels belong to the main window.
void Tpropertywizardform::touched(tgaugepanel* panel) {
  if (std::find(touched_.begin(), touched_.end(), panel) == touched_.end()) touched_.push_back(panel);
}

void Tpropertywizardform::savesettings() {
  std::vector<std::string> failures;
  // Wraps one save so that its exception becomes a line of the message and the remaining saves
  // still run.
  auto attempt = [&](const std::function<void()>& save) {
    try {
      save();
    } catch (const std::exception& e) {
      failures.push_back(e.what());
    }
  };
  attempt(host_.saveprofile);
  for (tgaugepanel* p : touched_) attempt([p] { p->saveprofile(); });
  attempt([this] { colordialogex->savecustomcolors(); });
  if (failures.empty()) return;
  std::string text = "設定を保存できませんでした。";
  for (const std::string& f : failures) text += "\n" + f;
  application()->MessageBox(text, Caption(), MB_OK | MB_ICONERROR);
}

// propertynote has no change handler bound here, so a page set on it directly would leave the
// buttons, list and label behind; painting brings them back in step.
void Tpropertywizardform::FormPaint(tobject*) { UpdateNavigation(); }

// Ctrl+Tab goes forward and Ctrl+Shift+Tab back, by way of the buttons, so their enabled state
// also sets the limits for the keyboard.
void Tpropertywizardform::FormKeyDown(tobject*, int& key, tshiftstate shift) {
  if (key != vk::Tab || !(shift & ssCtrl)) return;
  tbutton* b = (shift & ssShift) ? PrevButton : NextButton;
  if (b->EnabledAll()) b->Click();
  // The key is swallowed even when the button is disabled, so Ctrl+Tab on the last page does not
  // move the focus instead.
  key = 0;
}

// Derives the whole frame from the notebook's page, counted from 0: of 14 pages, page 13 shows
// "Property: 13/13" with the next button disabled. Code that changes the page calls this
// afterwards.
void Tpropertywizardform::UpdateNavigation() {
  int page = propertynote->PageIndex(), count = propertynote->PageCount();
  NextButton->setEnabled(page < count - 1);
  PrevButton->setEnabled(page >= 1);
  PropertyListCBox->setItemIndex(page);
  PageLabel->setCaption("Property: " + std::to_string(page) + "/" + std::to_string(count - 1));
}

// There is no range check because UpdateNavigation disables the button on the last page.
void Tpropertywizardform::NextButtonClick(tobject*) {
  propertynote->setPageIndex(propertynote->PageIndex() + 1);
  UpdateNavigation();
}

void Tpropertywizardform::PrevButtonClick(tobject*) {
  propertynote->setPageIndex(propertynote->PageIndex() - 1);
  UpdateNavigation();
}

// The list is filled from propertypagecaptions, as the notebook is, so an item's index is its page
// number.
void Tpropertywizardform::PropertyListCBoxChange(tobject*) {
  propertynote->setPageIndex(PropertyListCBox->ItemIndex());
  UpdateNavigation();
}

void Tpropertywizardform::CloseButtonClick(tobject*) { Close(); }

// monitor indexes host_.monitors and monitorcboxes alike, from 0 to monitorcount - 1. The layout
// comes after the visibility change because the strip must be arranged for the panels now shown.
void Tpropertywizardform::monitorcboxClick(int monitor) {
  host_.monitors[std::size_t(monitor)]->setVisible(monitorcboxes[std::size_t(monitor)]->Checked());
  host_.layout();
  if (initializing_) return;
  touched(host_.monitors[std::size_t(monitor)]);
  windowsystem().sendmessage(host_.window->Handle(), WM_WININICHANGE, 0, 0);
}

void Tpropertywizardform::limitrefreshratecboxChange(tobject*) {
  // Item 0 is 1 fps, so the index plus one is the rate: index 29 gives 1000 / 30 = 33 ms, index 59
  // gives 16 ms.
  host_.panelcontroltimer->setInterval(1000 / (limitrefreshratecbox->ItemIndex() + 1));
}

void Tpropertywizardform::processingmodecboxChange(tobject*) {
  // The item index is itself the mode, so the order of the two items in buildpages matters.
  host_.cpuloadpanel->setProcessingMode(processingmodecbox->ItemIndex());
  touched(host_.cpuloadpanel);
}

void Tpropertywizardform::freememorycalculatetypecboxChange(tobject*) {
  int i = freememorycalculatetypecbox->ItemIndex();
  // An index of -1, meaning no selection, must not be taken for "not contained".
  if (i != 0 && i != 1) return;
  host_.freememorysizepanel->setContainVCache(i == 1);
  touched(host_.freememorysizepanel);
}

// These handlers write to the main window's own state and touch no panel, so nothing is added to
// touched_. An index other than 1 counts as false.
void Tpropertywizardform::selfterminatecboxChange(tobject*) { *host_.selfterminate = selfterminatecbox->ItemIndex() == 1; }
void Tpropertywizardform::verticalcboxChange(tobject*) { host_.setvertical(verticalcbox->ItemIndex() == 1); }
void Tpropertywizardform::erasemirrorcboxChange(tobject*) { *host_.erasemirror = erasemirrorcbox->ItemIndex() == 1; }

void Tpropertywizardform::againstwinampmodecboxChange(tobject*) {
  *host_.againstwinampmode = againstwinampmodecbox->ItemIndex() == 1;
}

// Goes through the window's components rather than host_.monitors, so gauge panels outside the
// wizard's monitor list are set too. Each one found is marked for saving, even if its value was
// already the same.
void Tpropertywizardform::forallpanels(void (tgaugepanel::*setter)(bool), bool value) {
  tform* w = host_.window;
  for (int i = 0; i < w->componentcount(); ++i)
    if (auto* p = dynamic_cast<tgaugepanel*>(w->component(i))) {
      (p->*setter)(value);
      touched(p);
    }
}

namespace {
// The three see-through lists: index 0 or 1 sets every panel and the menu's check from the CPU panel.
template <class Get>
void transparency(tcombobox* box, tmenuitem* item, tcpuloadpanel* cpu, Get get, const std::function<void(bool)>& set) {
  int i = box->ItemIndex();
  if (i != 0 && i != 1) return;
  // Stays until the function returns, covering the change of all the panels.
  tbusycursor busy;
  set(i == 1);
  // The check is read back from the panel after the change, so the menu shows what the panel now
  // reports rather than what was asked for.
  item->Checked = (cpu->*get)();
}
}  // namespace

void Tpropertywizardform::transparentbackgroundcboxChange(tobject*) {
  transparency(transparentbackgroundcbox, host_.transparentbackgroundbutton, host_.cpuloadpanel,
               &tgaugepanel::TransparentBackground,
               [this](bool v) { forallpanels(&tgaugepanel::setTransparentBackground, v); });
}

void Tpropertywizardform::transparentforegroundcboxChange(tobject*) {
  transparency(transparentforegroundcbox, host_.transparentforegroundbutton, host_.cpuloadpanel,
               &tgaugepanel::TransparentForeground,
               [this](bool v) { forallpanels(&tgaugepanel::setTransparentForeground, v); });
}

void Tpropertywizardform::transparentbackgroundhalftonecboxChange(tobject*) {
  transparency(transparentbackgroundhalftonecbox, host_.transparentbackgroundhalftonebutton, host_.cpuloadpanel,
               &tgaugepanel::TransparentBackgroundHalftone,
               [this](bool v) { forallpanels(&tgaugepanel::setTransparentBackgroundHalftone, v); });
}

void Tpropertywizardform::gaugevisiblecboxChange(tobject*) {
  forallpanels(&tgaugepanel::setGaugeVisible, gaugevisiblecbox->ItemIndex() == 1);
}

void Tpropertywizardform::interlacecboxChange(tobject*) {
  forallpanels(&tgaugepanel::setInterlace, interlacecbox->ItemIndex() == 1);
}

// --- gauge editor --------------------------------------------------------------

void Tpropertywizardform::configrationlistChange(tobject*, ttreenode* node) {
  // Cleared first, so that with the root or nothing selected ApplyGaugeSettings has no panel to
  // write to.
  selectedpanel_ = nullptr;
  bool enabled = false;
  if (node && node != configrationlist->RootItem()) {
    // propertymonitors and host_.monitors share one order, so the index of the matching text picks
    // the panel.
    for (std::size_t i = 0; i < propertymonitors.size(); ++i)
      if (node->Text() == propertymonitors[i].treeitem) selectedpanel_ = host_.monitors[i];
    if (selectedpanel_) {
      gaugeleftcolorpalettebutton->setColor(selectedpanel_->GaugeLeftColor());
      gaugerightcolorpalettebutton->setColor(selectedpanel_->GaugeRightColor());
      // A copy: the font dialogs change this one, and the panel sees it only through
      // ApplyGaugeSettings.
      titlefont_->Assign(selectedpanel_->TitleFont());
      titlecolorpalettebutton->setColor(selectedpanel_->TitleColor());
      valuefont_->Assign(selectedpanel_->ValueFont());
      valuecolorpalettebutton->setColor(selectedpanel_->ValueColor());
      enabled = true;
    }
  }
  for (twidget* w : std::initializer_list<twidget*>{gaugeleftcolorpalettebutton, gaugerightcolorpalettebutton,
                                                    titlecolorpalettebutton, valuecolorpalettebutton,
                                                    changetitlefontbutton, changevaluefontbutton})
    w->setEnabled(enabled);
}

// Renaming an item would break the text match in configrationlistChange, so editing is refused.
void Tpropertywizardform::configrationlistEditing(tobject*, ttreenode*, bool& allowedit) { allowedit = false; }

// Shared by the four swatches. A cancelled dialog leaves both swatch and panel as they were.
void Tpropertywizardform::colorpalettebuttonDblClick(tcolorpalettebutton* swatch) {
  if (!swatch->EnabledAll()) return;
  if (!colordialogex->Execute()) return;
  swatch->setColor(colordialogex->Color);
  ApplyGaugeSettings();
}

void Tpropertywizardform::changetitlefontbuttonClick(tobject*) {
  // One dialog serves title and value fonts, so it is loaded with the right working font before it
  // opens.
  fontdialog->Font.Assign(*titlefont_);
  if (!fontdialog->Execute()) return;
  titlefont_->Assign(fontdialog->Font);
  ApplyGaugeSettings();
}

void Tpropertywizardform::changevaluefontbuttonClick(tobject*) {
  fontdialog->Font.Assign(*valuefont_);
  if (!fontdialog->Execute()) return;
  valuefont_->Assign(fontdialog->Font);
  ApplyGaugeSettings();
}

// Writes all six values though only one has changed; the other five still hold what was read from
// this panel on selection or applied since.
void Tpropertywizardform::ApplyGaugeSettings() {
  if (!selectedpanel_) return;
  touched(selectedpanel_);
  // Brackets the six setters as one update of the panel.
  selectedpanel_->BeginUpdate();
  selectedpanel_->setGaugeLeftColor(gaugeleftcolorpalettebutton->Color());
  selectedpanel_->setGaugeRightColor(gaugerightcolorpalettebutton->Color());
  selectedpanel_->setTitleColor(titlecolorpalettebutton->Color());
  selectedpanel_->setValueColor(valuecolorpalettebutton->Color());
  selectedpanel_->setTitleFont(*titlefont_);
  selectedpanel_->setValueFont(*valuefont_);
  selectedpanel_->EndUpdate();
}

void Tpropertywizardform::repaintsamples() {
  transparentsample->Repaint();
  solidsample->Repaint();
}
