// murrel: the family's log console. Shows the lines that family programs
// write (writelog), with the time each arrived; with --print it also writes
// each line to standard output. Ends on Ctrl+C, SIGTERM, the window's close
// button and FM_TERMINATE.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/display.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/windowsystem.h"
#include "tools/murrel/murrelconsole.h"
#include "util/systemhelpers.h"

namespace {

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: murrel [--print]\n"
               "The family's log console: a window listing the lines family programs write, with the\n"
               "time each arrived, newest at the bottom (wheel, arrow keys, Page Up/Down, Home, End\n"
               "scroll). Publishes MurrelHWnd and MurrelFace; VANTOR_NAMESPACE sets its family apart.\n"
               "  --print   also write each line to standard output as it arrives\n"
               "  --help    show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      usage(stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--print")) {
      print = true;
      continue;
    }
    std::fprintf(stderr, "murrel: unknown argument \"%s\" (murrel --help lists the options)\n", argv[i]);
    return 2;
  }
  if (!opendisplay()) {
    std::fprintf(stderr, "murrel: cannot open the X display %s\n", displaydescription().c_str());
    return 1;
  }
  catchstopsignals();
  initializesystemhelpers();
  // A second console would take the blocks over, and leave the members without one when either ends.
  std::int64_t other = readhandleblock("MurrelHWnd");
  if (other > 0 && windowsystem().iswindow(hwnd(other)) &&
      windowsystem().getwindowtext(hwnd(other)) == tmurrelconsole::caption) {
    std::fprintf(stderr, "murrel: another log console runs already (window %lld)\n", static_cast<long long>(other));
    finalizesystemhelpers();
    return 1;
  }
  int status = 0;
  {
    tapplication* app = application();
    app->setTitle("Murrel console");
    tmurrelconsole console(app, print);
    app->CreateForm(&console);
    console.Show();
    // From inside the loop, which by then ends cleanly on SIGTERM and SIGINT: a member that
    // finds the blocks may stop the console at once.
    eventloop().post([&] {
      if (console.publish()) return;
      std::fprintf(stderr, "murrel: cannot publish MurrelHWnd and MurrelFace\n");
      status = 1;
      app->Terminate();
    });
    app->Run();
  }
  finalizesystemhelpers();
  return status;
}
