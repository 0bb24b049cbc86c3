/*
 * Ties the main window's visibility to its notification-area icon and taskbar entry. Loaded makes
 * the icon, reads the stored settings and subscribes to desktop changes; StartUp then shows the
 * window or runs the hide path. DoShow and DoHide swap icon and window, and a left click on the
 * icon toggles between them. The flag iconified_ links these paths: whoever changes it must do so
 * before ApplyTaskbarVisible, which reads it.
 */
#include "framework/primaryform.h"

#include "platform/os/files.h"

#include "platform/os/programpath.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"

tprimaryform::tprimaryform(tcomponent* owner) : tadvancedform(owner) {
  // StartUp decides whether the window shows, not the message loop.
  application()->ShowMainForm = false;
}

tprimaryform::~tprimaryform() {
  BeforeDestruction();
  // The callback holds this, so it must be gone before the object is; 0 means Loaded never
  // subscribed.
  if (desktopsubscription_) desktop().unsubscribe(desktopsubscription_);
  if (trayicondata) trayicondata->remove();
  trayicondata.reset();
  application()->HelpCommand(HELP_QUIT, 0);
}

std::string tprimaryform::helpfilepath(const std::string& programfolder, const std::string& programname) {
  // The folder must end in a separator, as the name is simply appended: "/usr/bin/" and "demo" try
  // /usr/bin/demo.html, then /usr/bin/../share/demo/demo.html.
  const std::string beside = programfolder + programname + ".html";
  if (fileexists(beside)) return beside;
  // An installed program (PREFIX/bin) keeps its page in PREFIX/share/<name>/.
  const std::string installed = programfolder + "../share/" + programname + "/" + programname + ".html";
  return fileexists(installed) ? installed : beside;
}

void tprimaryform::Loaded() {
  tadvancedform::Loaded();
  loadcompleted = true;
  application()->HelpFile = helpfilepath(getprogramfolder(), getprogramname());
  traytiptext = versiondialogalias
                    ? versiondialogalias->ApplicationTitle() + " " + versiondialogalias->VersionValue()
                    : std::string();
  if (versiondialogalias) setCaption(versiondialogalias->ApplicationTitle());
  trayicondata = trayiconfactory()(this);
  if (versiondialogalias) {
    trayicondata->seticon(versiondialogalias->SmallIcon());
    trayicondata->settip(versiondialogalias->ApplicationTitle());
  }
  // Both flags start false, so only a stored true gets past the setters' comparison and reaches
  // the window.
  setstayontop(profile ? profile->readbool("stayontop", false) : false);
  settaskbarvisible(profile ? profile->readbool("taskbarvisible", false) : false);
  desktopsubscription_ = desktop().subscribe([this](int changes) { desktopchanged(changes); });
}

void tprimaryform::setstayontop(bool on) {
  if (on == stayontop_) return;
  stayontop_ = on;
  ApplyStayOnTop();
}

void tprimaryform::settaskbarvisible(bool visible) {
  if (visible == taskbarvisible_) return;
  taskbarvisible_ = visible;
  ApplyTaskbarVisible();
}

void tprimaryform::ApplyStayOnTop() { tform::setapplicationstayontop(stayontop_); }

// An icon in the taskbar is the only way back while there is no notification area.
void tprimaryform::ApplyTaskbarVisible() { setShowInTaskbar(taskbarvisible_ || iconified_); }

void tprimaryform::ApplicationActivated() {
  tadvancedform::ApplicationActivated();
  // Calls the Apply form because setstayontop would return early on the unchanged flag.
  ApplyStayOnTop();
}

void tprimaryform::ApplicationDeactivated() {
  tadvancedform::ApplicationDeactivated();
  ApplyStayOnTop();
}

void tprimaryform::SaveProfile() {
  tadvancedform::SaveProfile();
  if (!profile) return;
  profile->writebool("stayontop", stayontop_);
  profile->writebool("taskbarvisible", taskbarvisible_);
  profile->writebool("visible", Visible());
}

void tprimaryform::StartUp() {
  tadvancedform::StartUp();
  // The argument beats a stored true, but its absence does not show a window stored as hidden.
  bool visible = (profile ? profile->readbool("visible", true) : true) && !startediconic();
  if (visible) {
    Show();
    BringToFront();
  } else {
    guardedcall(this, [this] { DoHide(); });
  }
  // Without a profile the hook runs at every start. The flag is cleared only after the call, so a
  // process that ends inside it meets the hook again.
  if (profile ? profile->readbool("firstboot", true) : true) {
    guardedcall(this, [this] { FirstBoot(); });
    if (profile) profile->writebool("firstboot", false);
  }
}

void tprimaryform::FirstBoot() {}

void tprimaryform::DoShow() {
  tadvancedform::DoShow();
  iconified_ = false;
  ApplyTaskbarVisible();
  if (trayicondata) trayicondata->remove();
}

void tprimaryform::DoHide() {
  tadvancedform::DoHide();
  // SaveProfile has already run by then, and an icon added now would outlive the hiding it stands
  // for.
  if (destroying()) return;
  // With neither tray nor window manager this stays false, since nobody could show the iconified
  // window.
  iconified_ = !desktop().hastray() && desktop().haswindowmanager();
  if (iconified_) setIconic(true);
  ApplyTaskbarVisible();
  if (trayicondata) trayicondata->add();
}

void tprimaryform::desktopchanged(int changes) {
  if (changes & dcwindowmanager) {
    ApplyStayOnTop();
    ApplyTaskbarVisible();
  }
  // A visible window needs nothing here, as DoHide asks the desktop afresh.
  if (!(changes & (dctray | dcwindowmanager)) || Visible() || destroying()) return;
  // A notification area came (or went): the hidden window lives in the one that is there.
  bool iconic = !desktop().hastray() && desktop().haswindowmanager();
  // Example: hidden with iconified_ true, a tray appears, iconic becomes false, and the taskbar
  // entry falls back to taskbarvisible_.
  if (iconic == iconified_) return;
  iconified_ = iconic;
  setIconic(iconic);
  ApplyTaskbarVisible();
}

std::intptr_t tprimaryform::TrayWndProc(unsigned msg, std::uintptr_t, std::intptr_t lparam) {
  if (msg != WM_USER) return 0;
  switch (unsigned(lparam)) {
    case WM_MOUSEMOVE:
      // A rewritten traytiptext reaches the icon here, when the mouse next moves over it.
      if (trayicondata) trayicondata->settip(traytiptext);
      break;
    case WM_LBUTTONDOWN:
      if (!loadcompleted || !Enabled()) break;
      windowsystem().setforegroundwindow(Handle());
      // Waiting messages may show or hide the window, so they run before Visible() is read for the
      // toggle.
      application()->ProcessMessages();
      setVisible(!Visible());
      if (Visible()) BringToFront();
      break;
    case WM_RBUTTONDOWN:
      if (!Enabled()) break;
      windowsystem().setforegroundwindow(Handle());
      application()->ProcessMessages();
      if (PopupMenu) PopupTrayMenu(getcursorx(), getcursory());
      break;
    default:
      break;
  }
  return 0;
}

void tprimaryform::PopupTrayMenu(int, int) {}

bool tprimaryform::startediconic() {
  // Argument 0 is the program itself; the match is exact, case included.
  for (int i = 1; i <= paramcount(); ++i)
    if (paramstr(i) == "-iconic" || paramstr(i) == "--iconic") return true;
  return false;
}
