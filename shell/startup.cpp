#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "dialogs/programicon.h"
#include "platform/ui/application.h"
#include "platform/ui/display.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/scale.h"
#include "platform/ui/screen.h"
#include "platform/os/httpfetch.h"
#include "platform/os/programpath.h"
#include "platform/os/terminal.h"
#include "shell/_mainform.h"
#include "shell/commandline.h"
#include "shell/remotesource.h"
#include "util/profiler.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"

namespace {
std::string instancesource;  // the source's folder name, empty for this machine
}

std::string instancename() {
  return instancesource.empty() ? getprogramname() : getprogramname() + "@" + instancesource;
}

bool isanotherinstancerunning() { return namedlockheld(instancename()); }

tlockhandle createinstancemutex() {
  if (isanotherinstancerunning()) return nolock;
  return createnamedlock(instancename());
}

void releaseinstancemutex(tlockhandle h) { releasenamedlock(h); }

// Decided once, before any window is made: the main window's "scale" setting, else
// QUELLIX_SCALE, else the screen's Xft.dpi.
void usescreenscale() {
  const int setting = tprofiler::peekinteger("profile_mainform", "scale", 0);
  setdisplayscale(choosescale(setting, std::getenv("QUELLIX_SCALE"), screeninfo().resourcedpi()));
}

int runquellix(const tsourceurl* source) {
  initializesystemhelpers();
  instancesource = source ? sourcefoldername(source->hostport) : std::string();
  // Put back however runquellix leaves, for a caller that runs it again.
  struct tsourcesetting {
    ~tsourcesetting() {
      instancesource.clear();
      tprofiler::setsourcefolder("");
    }
  } sourcesetting;
  if (isanotherinstancerunning()) {
    // Still no second copy, but the running one shows its strip: a start from the menu
    // while it hides in the notification area would otherwise seem to do nothing.
    asklockholdertoshow(instancename());
    finalizesystemhelpers();
    return 0;
  }
  // Given back when runquellix leaves, however it leaves: after the main
  // window and every profile store have saved (or, when a start fails, after
  // they have gone). A copy started in the meantime must not read profiles
  // that are about to be replaced.
  struct tinstanceguard {
    tlockhandle mutex;
    ~tinstanceguard() { releaseinstancemutex(mutex); }
  } guard{createinstancemutex()};
  // Saves that a kill cut short; a save another copy is writing now stays.
  tprofiler::removeabandonedsaves();
  // Before any window shows: a session that ends now must still save.
  catchstopsignals();
  // Another machine's strip: its figures before the panels first read them, its
  // settings beside this machine's and never in their files.
  std::unique_ptr<tremotesource> remote;
  struct tremoteguard {
    std::unique_ptr<tremotesource>& remote;
    ~tremoteguard() {
      setremotesource(nullptr);
      remote.reset();
    }
  } remoteguard{remote};
  if (source) {
    tprofiler::setsourcefolder("sources/" + instancesource + "/");
    remote = std::make_unique<tremotesource>(*source);
    setremotesource(remote.get());
    remote->start();
  }
  tapplication* app = application();
  app->ShowMainForm = false;
  app->setTitle(source ? "Quellix - " + source->hostport : "Quellix");
  app->setIcon(programicon());
  usescreenscale();
  auto* mainform = new Tmainform(app);
  app->CreateForm(mainform);
  onshowrequest([mainform] {
    if (!mainform->Visible()) mainform->setVisible(true);
    mainform->BringToFront();
  });
  // Writing the profiles needs no X server: a lost one costs no setting.
  setdisplaylosthandler([mainform] { mainform->savesettings(); });
  mainform->StartUp();
  // Standard error has said it already; a start from the desktop menu has no terminal to show it.
  if (!tprofiler::readonlynotice().empty() && !isterminal(tstandardstream::error))
    eventloop().post([app] { app->MessageBox(tprofiler::readonlynotice() + ".", "Quellix", MB_OK | MB_ICONINFORMATION); });
  app->Run();
  setdisplaylosthandler(nullptr);
  onshowrequest(nullptr);
  delete mainform;
  finalizesystemhelpers();
  return 0;
}

int quellixmain(int argc, char** argv) {
  const int optionresult = runcommandlineoption(argc, argv, std::cout, std::cerr);
  if (optionresult >= 0) return optionresult;
  std::vector<char*> args;
  tsourceurl source;
  bool remote = false;
  const int sourceresult = takesourceoption(argc, argv, args, source, remote, std::cerr);
  if (sourceresult >= 0) return sourceresult;
  std::string why;
  if (remote && !canfetch(why)) {
    std::fprintf(stderr, "quellix: --source needs libcurl, which cannot be loaded: %s\n", why.c_str());
    return 1;
  }
  setcommandline(int(args.size()) - 1, args.data());
  if (!opendisplay()) {
    std::fprintf(stderr, "quellix: cannot open the X display %s\n", displaydescription().c_str());
    return 1;
  }
  try {
    return runquellix(remote ? &source : nullptr);
  } catch (const EProfileUnreadable& e) {
    // One line, and nothing written: the settings stay as the user left them. The display is
    // there: a start from the desktop menu, whose standard error nobody reads, shows it too.
    std::fprintf(stderr, "quellix: %s\n", e.what());
    application()->MessageBox(std::string(e.what()) + ".", "Quellix", MB_OK | MB_ICONERROR);
    return 1;
  }
}
