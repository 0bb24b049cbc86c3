#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/display.h"
#include "platform/programpath.h"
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
  releaseinstancemutex(mutex);
  delete mainform;
  finalizesystemhelpers();
  return 0;
}

int quellixmain(int argc, char** argv) {
  setcommandline(argc, argv);
  if (!opendisplay()) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "quellix: cannot open the X display %s\n",
                 name && *name ? ("\"" + std::string(name) + "\"").c_str() : "(DISPLAY is not set)");
    return 1;
  }
  return runquellix();
}
