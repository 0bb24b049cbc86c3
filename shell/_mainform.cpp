/*
 * Builds the strip window and carries it from start to exit. The constructor sets the scale, makes
 * panels, menu, version dialog and timers, and wires the form's events before AfterConstruction().
 * FormCreate() reads the settings that SaveProfile() writes back under the same keys. Moves,
 * resizes and visibility changes go through savesoon(), whose delayed call ends in savesettings().
 * The panel tables and panel() share one order, and once destroyed_ is set savesoon() does
 * nothing.
 */
#include "shell/_mainform.h"

#include <functional>

#include "platform/ui/scale.h"

#include "gauge/displayhelpers.h"
#include "gauge/gaugepanel.h"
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
#include "platform/graphics/font.h"
#include "platform/os/programpath.h"
#include "platform/ui/scale.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "shell/remotesource.h"
#include "shell/striplayout.h"
#include "shell/wizardlink.h"
#include "util/systemhelpers.h"

#ifndef QUELLIX_VERSION
#define QUELLIX_VERSION "0"
#endif

namespace {
constexpr tcolor lightblue = 16764074, lightpink = 13291511, lightgreen = 11205030;

// The values the window places on a panel before it loads its own profile.
struct tplacedpanel {
  const char* title;
  tcolor titlecolor;
  const char* value;
  tcolor left, right;
  bool maxautofix, maxautoadjust, visible;
};
// Row i describes panel(i), so the rows must keep the order of that array and of panelnames. Five
// are visible at first: FPS, CPU, System, Allocated and Free.
constexpr tplacedpanel placed[Tmainform::panelcount] = {
    {"FPS", clBlack, "Wait.", clYellow, lightblue, false, false, true},
    {"Passed Time", clBlack, "0 27 04", clAqua, lightblue, false, true, false},
    {"Battery", clNavy, "Nothing.", clYellow, lightblue, false, false, false},
    {"CPU", clNavy, "Busy", lightblue, clRed, false, false, true},
    {"Page Faults", clNavy, "46,466", lightblue, clRed, false, true, false},
    {"Threads", clBlack, "33", clYellow, lightgreen, true, true, false},
    {"System", clGreen, "55%", lightpink, clLime, false, false, true},
    {"GDI", clGreen, "60%", lightpink, clLime, false, false, false},
    {"User", clGreen, "55%", lightpink, clLime, false, false, false},
    {"Allocated", clNavy, "86,236KB", lightblue, clRed, false, false, true},
    {"Swapped", clNavy, "0KB", lightblue, clRed, false, true, false},
    {"Free", clNavy, "203,972KB", lightpink, lightblue, false, true, true},
    {"VCache", clNavy, "2,048KB", lightblue, clRed, false, true, false},
};
constexpr const char* panelnames[Tmainform::panelcount] = {
    "fpspanel",          "passedtimepanel",          "batteryrestpanel",      "cpuloadpanel",
    "pagefaultcountpanel", "threadcountpanel",       "freesystemresourcepanel", "freegdiresourcepanel",
    "freeuserresourcepanel", "allocatedmemorysizepanel", "swapfilesizepanel", "freememorysizepanel",
    "diskcachesizepanel"};
}  // namespace

Tmainform::Tmainform(tcomponent* owner) : ttransparentprimaryform(owner) {
  setname("mainform");
  // Another machine's strip names it, and keeps its handle and surface blocks apart.
  const tremotesource* remote = remotesource();
  // A source at box:9100 gives the shared name Quellix@box:9100, while this machine's strip is
  // plain Quellix.
  sharedname = remote ? "Quellix@" + remote->source().hostport : "Quellix";
  surfaceid = 0;
  framelabel = "QL Frame";
  setCaption(remote ? "Quellix - " + remote->source().hostport : "Quellix");
  setPopup(true);
  Font().setName("Arial");
  Font().setHeight(-9);
  Font().setColor(clBlack);
  // The strip draws its own picture at the screen's scale: sizes, frame and fonts with it.
  setPixelScale(displayscale());
  // Scaled in place, so these lines may run only once. The scale must be set before
  // createpanels(), which hands PixelScale() to each panel.
  framewidth *= PixelScale();
  frameheight *= PixelScale();
  labelheight *= PixelScale();
  Font().setScale(PixelScale());
  // The design size; the stored or default placement replaces it while loading.
  setClientWidth(468 * displayscale());
  setClientHeight(84 * displayscale());
  createpanels();
  createmenu();
  PopupMenu = MainPopupMenu;
  versiondialog = new tversiondialog(this);
  versiondialog->setname("versiondialog");
  // The caption and the tray tip come from the title.
  versiondialog->setApplicationTitle(remote ? "Quellix - " + remote->source().hostport : "Quellix");
  versiondialog->setProjectTitle("Strip");
  versiondialog->setVersionValue(QUELLIX_VERSION);
  versiondialog->setBuildDateValue("Linux/X11 build, December 2026");
  versiondialog->setSourceValue(remote ? "Source - " + remote->source().url + "."
                                       : "Source - this machine (/proc and /sys).");
  createtimers();
  // Wired before AfterConstruction(), so that an event raised from there already finds its
  // handler.
  OnCreate = [this](tobject* s) { FormCreate(s); };
  OnShow = [this](tobject* s) { FormShow(s); };
  OnResize = [this](tobject* s) { FormResize(s); };
  OnPaint = [this](tobject* s) { FormPaint(s); };
  OnCloseQuery = [this](tobject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](tobject* s, tcloseaction& a) { FormClose(s, a); };
  OnKeyDown = [this](tobject* s, int& k, tshiftstate sh) { FormKeyDown(s, k, sh); };
  OnMouseMove = [this](tobject* s, tshiftstate sh, int x, int y) { FormMouseMove(s, sh, x, y); };
  AfterConstruction();
}

Tmainform::~Tmainform() {
  // The form's own destroy event would fire once this part is gone.
  OnDestroy = nullptr;
  // Called by hand now that the event is off. It sets destroyed_ and cancels the pending save
  // before BeforeDestruction(), so a move or hide during the teardown cannot start another.
  FormDestroy(this);
  BeforeDestruction();
  versiondialogalias = nullptr;  // its adapter goes with this part
}

// All thirteen must exist before the loop, because panel(i) reads the members just filled. The
// loop sets the common looks and takes what differs from placed.
void Tmainform::createpanels() {
  fpspanel = new tgaugepanel(this);
  passedtimepanel = new TPassedTimePanel(this);
  batteryrestpanel = new tbatteryrestpanel(this);
  cpuloadpanel = new tcpuloadpanel(this);
  pagefaultcountpanel = new tpagefaultcountpanel(this);
  threadcountpanel = new tthreadcountpanel(this);
  freesystemresourcepanel = new tfreesystemresourcepanel(this);
  freegdiresourcepanel = new tfreegdiresourcepanel(this);
  freeuserresourcepanel = new tfreeuserresourcepanel(this);
  allocatedmemorysizepanel = new tallocatedmemorysizepanel(this);
  swapfilesizepanel = new tswapfilesizepanel(this);
  freememorysizepanel = new tfreememorysizepanel(this);
  diskcachesizepanel = new tdiskcachesizepanel(this);
  for (int i = 0; i < panelcount; ++i) {
    tgaugepanel* p = panel(i);
    const tplacedpanel& d = placed[i];
    p->setname(panelnames[i]);
    p->setParent(this);
    p->setPixelScale(PixelScale());
    // Every panel starts on the same spot; layoutpanels() runs when the form is shown and on each
    // resize.
    p->SetBounds(0, 0, 73 * PixelScale(), 30 * PixelScale());
    p->setBlinkSignal(false);
    p->setBeveling(bldouble);
    p->setTitle(d.title);
    p->setTitleColor(d.titlecolor);
    tfont title;
    title.setName("Arial");
    title.setHeight(-11);
    p->setTitleFont(title);
    p->setValueFont(title);
    tfont centre;
    centre.setName("ＭＳ Ｐゴシック");
    centre.setHeight(-12);
    p->setCenterFont(centre);
    p->setCenterColor(clBlack);
    p->setValue(d.value);
    p->setValueColor(clBlack);
    p->setTransparentBackground(true);
    p->setTransparentBackgroundHalftone(true);
    p->setInterlace(false);
    p->setTransparentForeground(true);
    p->setGaugeColor(lightblue);
    p->setGaugeLeftColor(d.left);
    p->setGaugeRightColor(d.right);
    p->setGaugeVisible(true);
    p->MaxAutoFix = d.maxautofix;
    p->MaxAutoAdjust = d.maxautoadjust;
    p->Hibernation = true;
    p->setVisible(d.visible);
    // A mouse move over a panel is passed on unchanged to the form's handler: sender and
    // coordinates are those the panel reports, not the form's.
    p->OnMouseMove = [this](tobject* s, tshiftstate sh, int x, int y) { FormMouseMove(s, sh, x, y); };
  }
}

// The index runs from 0 to panelcount - 1. The array is filled from the members on each call, so
// it is valid only after createpanels() has set them.
tgaugepanel* Tmainform::panel(int i) const {
  tgaugepanel* const all[panelcount] = {fpspanel,
                                        passedtimepanel,
                                        batteryrestpanel,
                                        cpuloadpanel,
                                        pagefaultcountpanel,
                                        threadcountpanel,
                                        freesystemresourcepanel,
                                        freegdiresourcepanel,
                                        freeuserresourcepanel,
                                        allocatedmemorysizepanel,
                                        swapfilesizepanel,
                                        freememorysizepanel,
                                        diskcachesizepanel};
  return all[i];
}

// make() keeps the timer off until its interval and handler are set and enables it last, so no
// tick comes without a handler. The 33 ms of the panel timer give about 30 ticks a second;
// FormCreate() may replace them with the stored interval.
void Tmainform::createtimers() {
  auto make = [this](const char* name, int interval, bool enabled, void (Tmainform::*handler)(tobject*)) {
    auto* t = new ttimer(this);
    t->setname(name);
    t->setEnabled(false);
    t->setInterval(interval);
    t->OnTimer = [this, handler](tobject* s) { (this->*handler)(s); };
    t->setEnabled(enabled);
    return t;
  };
  panelcontroltimer = make("panelcontroltimer", 33, true, &Tmainform::panelcontroltimerTimer);
  slowpanelcontroltimer = make("slowpanelcontroltimer", 1000, true, &Tmainform::slowpanelcontroltimerTimer);
  systemtimer = make("systemtimer", 1000, true, &Tmainform::systemtimerTimer);
  // Off for now: StartUp() enables it, so its four seconds count from there.
  erasemirrortimer = make("erasemirrortimer", 4000, false, &Tmainform::erasemirrortimerTimer);
}

int Tmainform::visiblepanelcount() const {
  int n = 0;
  for (int i = 0; i < panelcount; ++i) n += panel(i)->Visible() ? 1 : 0;
  return n;
}

// The early return keeps a call with the present direction from undoing a size the user chose:
// FormCreate() passes the stored value here, and a stored false changes nothing. fvertical is set
// before the resize, which depends on the new direction.
void Tmainform::setvertical(bool v) {
  if (v == fvertical) return;
  fvertical = v;
  defaultsizingbuttonClick(this);
}

// The base class goes first, so that its values can be overwritten here. With no visible panel its
// client size stands, as there is no strip to measure.
void Tmainform::TakeDefaultPlacement() {
  ttransparentprimaryform::TakeDefaultPlacement();
  versiondialogalias = versiondialog;
  defaultleft = 40;
  defaulttop = 76;
  if (int n = visiblepanelcount()) {
    tpoint size = defaultstripsize(n, fvertical, PixelScale());
    defaultclientwidth = size.x;
    defaultclientheight = size.y;
  }
}

// Takes the command line first, then the log, then the settings. A setting that is not stored gets
// the same default its member starts with.
void Tmainform::FormCreate(tobject*) {
  // Only the whole first argument, exactly, selects Tervo mode.
  tervomode = paramstr(1) == "/tervo";
  for (int i = 0; i < panelcount; ++i) panel(i)->SurfaceMode = tervomode;
  // Comes before the first writelog(); WndProc() answers this message with connectlogconsole().
  receivemessage(FM_CONNECTLOG, 0, 0);
  if (tervomode) {
    writelog("{Quellix} - Boot up - Tervo Mode");
    versiondialog->setApplicationTitle(versiondialog->ApplicationTitle() + " Tervo");
    versiondialog->setProjectTitle(versiondialog->ProjectTitle() + " Tervo");
  } else {
    writelog("{Quellix} - Boot up");
  }
  application()->OnActivate = [this](tobject*) { ApplyStayOnTop(); };
  application()->OnDeactivate = [this](tobject*) { ApplyStayOnTop(); };
  // Without a settings store the defaults stand.
  auto readbool = [this](const char* key, bool def) { return profile ? profile->readbool(key, def) : def; };
  againstwinampmode = readbool("againstwinampmode", false);
  selfterminate = readbool("selfterminate", true);
  erasemirror = readbool("erasemirror", false);
  wavefileatendcpubusy = profile ? profile->readstring("wavefileatendcpubusy", "") : "";
  setvertical(readbool("vertical", false));
  // The key comes from the component's name and reads panelcontroltimer_interval, so renaming the
  // timer would lose the stored interval. SaveProfile() builds it the same way.
  const std::string interval = panelcontroltimer->name() + "_interval";
  panelcontroltimer->setInterval(profile ? profile->readinteger(interval, 33) : 33);
}

void Tmainform::SaveProfile() {
  ttransparentprimaryform::SaveProfile();
  if (!profile) return;
  profile->writebool("againstwinampmode", againstwinampmode);
  profile->writebool("selfterminate", selfterminate);
  profile->writebool("erasemirror", erasemirror);
  profile->writestring("wavefileatendcpubusy", wavefileatendcpubusy);
  profile->writebool("vertical", fvertical);
  profile->writeinteger(panelcontroltimer->name() + "_interval", panelcontroltimer->Interval());
  // Saved now too, not only at exit: a wizard's changes must survive a crash
  // or a kill. A failure reaches the caller (the property wizard tells the user).
  profile->save();
}

void Tmainform::StartUp() {
  ttransparentprimaryform::StartUp();
  erasemirrortimer->setEnabled(true);
}

void Tmainform::FirstBoot() {
  ttransparentprimaryform::FirstBoot();
  runpropertywizard(*this, 0);
}

void Tmainform::FormShow(tobject*) { layoutpanels(); }
void Tmainform::FormResize(tobject*) {
  // Laid out at once for the new size, while the save waits for the end of the drag.
  layoutpanels();
  savesoon();
}

void Tmainform::VisibleChanged() {
  ttransparentprimaryform::VisibleChanged();
  savesoon();
}

void Tmainform::savesoon() {
  // Each restart begins the delay anew: moves at 0, 500 and 900 ms give one save at 2900 ms. While
  // loading, the values come from the store and need no saving; after FormDestroy() the delayed
  // call must not start again, as it would reach panels that are going away.
  if (!loading() && !destroyed_) savelater_.restart();
}

void Tmainform::savesettings() {
  // This save covers whatever was pending, so a waiting call would only repeat it.
  savelater_.cancel();
  // Unasked saves tell no one of a failure: each store keeps its lines, and the
  // save at exit tries again and reports.
  auto attempt = [](const std::function<void()>& save) {
    try {
      save();
    } catch (const EFCreateError&) {
    } catch (const EWriteError&) {
    }
  };
  attempt([this] { SaveProfile(); });
  // Each panel has its own attempt, so a file error in one, or in the form's profile above, does
  // not keep the rest from being saved.
  for (int i = 0; i < panelcount; ++i) attempt([this, i] { panel(i)->saveprofile(); });
}
void Tmainform::FormPaint(tobject*) { ApplyStayOnTop(); }
void Tmainform::FormCloseQuery(tobject*, bool& canclose) { canclose = true; }
void Tmainform::FormClose(tobject*, tcloseaction& action) { action = caFree; }

// The flag turns a second call into a no-op, so the closing line is logged a single time. It is
// set before the save is cancelled, so that no later change restarts it.
void Tmainform::FormDestroy(tobject*) {
  if (destroyed_) return;
  destroyed_ = true;
  savelater_.cancel();
  panelcontroltimer->setEnabled(false);
  slowpanelcontroltimer->setEnabled(false);
  writelog("{Quellix} - Terminated");
}

// Family messages answered here return 0 without reaching the base class; a move and everything
// unlisted go to it.
std::intptr_t Tmainform::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (msg) {
    case WM_MOVE: {
      std::intptr_t result = ttransparentprimaryform::WndProc(msg, wparam, lparam);
      savesoon();
      return result;
    }
    case FM_RESTARTSOURCES:
      for (int i = 0; i < panelcount; ++i) {
        tgaugepanel* p = panel(i);
        // Hidden panels are skipped, so this message does not start a source nobody sees.
        if (!p->Visible()) continue;
        p->StopSource();
        p->StartSource();
      }
      return 0;
    case FM_TERMINATE:
      Close();
      return 0;
    case FM_CONNECTLOG:
      connectlogconsole();
      return 0;
    case FM_TERVOHOSTCHANGED:
      // The new handle is set before the recapture is asked for, so that the capture works with
      // the present host.
      SetTervoSurfaceWnd(readtervosurfacehandle());
      requestrecapture();
      return 0;
    case FM_HARLUNEHOSTCHANGED:
    case FM_RECAPTURE:
      requestrecapture();
      return 0;
    default:
      return ttransparentprimaryform::WndProc(msg, wparam, lparam);
  }
}
