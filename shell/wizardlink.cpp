/*
 * Builds the twizardhost record through which the two wizard dialogs reach the main window, and
 * runs each dialog modally. The record holds no copies of settings: it has pointers to the
 * window's controls and flags, and lambdas that call its methods. A shared flag, cleared when the
 * window's watch component is destroyed, tells a holder that those pointers have gone stale.
 */
#include "shell/wizardlink.h"

#include "dialogs/_eventwizardform.h"
#include "dialogs/_propertywizardform.h"
#include "panels/allocatedmemorysizepanel.h"
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/diskcachesizepanel.h"
#include "panels/freegdiresourcepanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/freesystemresourcepanel.h"
#include "panels/freeuserresourcepanel.h"
#include "panels/pagefaultcountpanel.h"
#include "panels/passedtimepanel.h"
#include "panels/swapfilesizepanel.h"
#include "panels/threadcountpanel.h"
#include "platform/ui/application.h"
#include "shell/_mainform.h"

namespace {
// Owned by the main window: tells the wizards when it has gone.
class twizardlinkwatch : public tcomponent {
 public:
  explicit twizardlinkwatch(tcomponent* owner) : tcomponent(owner) {}
  // The bool is shared, so a twizardhost that outlives the window can still read it and finds
  // false.
  ~twizardlinkwatch() override { *alive = false; }
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Reuses the watch found among the form's components, so opening wizards again and again adds just
// one.
std::shared_ptr<const bool> watch(Tmainform& f) {
  for (int i = 0; i < f.componentcount(); ++i)
    if (auto* w = dynamic_cast<twizardlinkwatch*>(f.component(i))) return w->alive;
  return (new twizardlinkwatch(&f))->alive;
}
}  // namespace

twizardhost wizardhostof(Tmainform& f) {
  twizardhost h;
  h.alive = watch(f);
  h.window = &f;
  h.monitors = {f.fpspanel,           f.passedtimepanel,          f.batteryrestpanel,     f.cpuloadpanel,
                f.pagefaultcountpanel, f.threadcountpanel,        f.freesystemresourcepanel, f.freegdiresourcepanel,
                f.freeuserresourcepanel, f.allocatedmemorysizepanel, f.freememorysizepanel, f.swapfilesizepanel,
                f.diskcachesizepanel};
  h.cpuloadpanel = f.cpuloadpanel;
  h.freememorysizepanel = f.freememorysizepanel;
  h.panelcontroltimer = f.panelcontroltimer;
  h.transparentbackgroundbutton = f.transparentbackgroundbutton;
  h.transparentforegroundbutton = f.transparentforegroundbutton;
  h.transparentbackgroundhalftonebutton = f.transparentbackgroundhalftonebutton;
  h.againstwinampmode = &f.againstwinampmode;
  h.selfterminate = &f.selfterminate;
  h.erasemirror = &f.erasemirror;
  h.wavefileatendcpubusy = &f.wavefileatendcpubusy;
  // These lambdas hold the form by reference, so alive must be checked before one is called from
  // code that may run after the window has gone.
  h.vertical = [&f] { return f.vertical(); };
  h.setvertical = [&f](bool v) { f.setvertical(v); };
  h.stayontop = [&f] { return f.stayontop(); };
  h.setstayontop = [&f](bool v) { f.setstayontop(v); };
  h.layout = [&f] { f.FormResize(&f); };
  h.saveprofile = [&f] { f.SaveProfile(); };
  return h;
}

namespace {
// The form frees itself when its loop ends; only a failure before that leaves it to us.
template <class Form>
void runmodal(Form* form) {
  try {
    form->ShowModal();
  } catch (...) {
    delete form;
    throw;
  }
}
}  // namespace

void runpropertywizard(Tmainform& form, int page) {
  auto* wizard = new Tpropertywizardform(application(), wizardhostof(form));
  // Done before ShowModal, so the dialog opens on that page; the change handler gets the list box
  // itself as its sender.
  if (page >= 0) {
    wizard->PropertyListCBox->setItemIndex(page);
    wizard->PropertyListCBoxChange(wizard->PropertyListCBox);
  }
  runmodal(wizard);
}

void runeventwizard(Tmainform& form) {
  runmodal(new Teventwizardform(application(), wizardhostof(form)));
}
