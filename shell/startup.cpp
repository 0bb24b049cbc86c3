#include "shell/startup.h"

#include <cstdio>

#include "platform/ui/application.h"
#include "platform/ui/display.h"
#include "platform/os/programpath.h"
#include "shell/_mainform.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"

bool isanotherinstancerunning() { return namedlockheld(getprogramname()); }

tlockhandle createinstancemutex() {
  if (isanotherinstancerunning()) return nolock;
  return createnamedlock(getprogramname());
}

void releaseinstancemutex(tlockhandle h) { releasenamedlock(h); }

int runquellix() {
  initializesystemhelpers();
  if (isanotherinstancerunning()) {
    finalizesystemhelpers();
    return 0;
  }
  tlockhandle mutex = createinstancemutex();
  tapplication* app = application();
  app->ShowMainForm = false;
  app->setTitle("Quellix");
  auto* mainform = new Tmainform(app);
  app->CreateForm(mainform);
  mainform->StartUp();
  app->Run();
  // The lock outlives every save: the main window's, its panels' and every
  // other profile store's, all written while it is destroyed. A copy started
  // in the meantime must not read profiles that are about to be replaced.
  delete mainform;
  finalizesystemhelpers();
  releaseinstancemutex(mutex);
  return 0;
}

int quellixmain(int argc, char** argv) {
  setcommandline(argc, argv);
  if (!opendisplay()) {
    std::fprintf(stderr, "quellix: cannot open the X display %s\n", displaydescription().c_str());
    return 1;
  }
  return runquellix();
}
