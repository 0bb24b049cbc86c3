#include "shell/startup.h"

#include <cstdio>
#include <iostream>

#include "platform/ui/application.h"
#include "platform/ui/display.h"
#include "platform/os/programpath.h"
#include "shell/_mainform.h"
#include "shell/commandline.h"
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
  const int optionresult = runcommandlineoption(argc, argv, std::cout, std::cerr);
  if (optionresult >= 0) return optionresult;
  setcommandline(argc, argv);
  if (!opendisplay()) {
    std::fprintf(stderr, "quellix: cannot open the X display %s\n", displaydescription().c_str());
    return 1;
  }
  return runquellix();
}
