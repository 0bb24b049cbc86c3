// tervohost: the family's surface host. Family windows in Tervo mode draw
// themselves into a shared block instead of on screen; the host shows each
// picture in its own window, beneath everything, at the client's place.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/display.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/windowsystem.h"
#include "platform/ui/screen.h"
#include "tools/tervohost/hostoptions.h"
#include "tools/tervohost/surfacehost.h"
#include "util/systemhelpers.h"

namespace {

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: tervohost [--client ID=NAME]... [--geometry WxH+X+Y] [--interval MS] [--print]\n"
               "The family's surface host: shows the pictures that family windows in Tervo mode\n"
               "draw into the block NAMESurface, each at its window's place, in a window beneath\n"
               "all others. Publishes TervoSurfaceHWnd; VANTOR_NAMESPACE sets its family apart.\n"
               "Keys: A brings the chosen client to the front, L toggles its label tab, S shows\n"
               "it; Tab chooses the next client, a click the one under the pointer.\n"
               "  --client ID=NAME    the client whose surface id is ID has the shared name NAME\n"
               "                      (repeatable; without any: 0=Quellix)\n"
               "  --geometry WxH+X+Y  the host window's place, as X11 geometries are read: -X and\n"
               "                      -Y put its right and bottom edges that far from the screen's\n"
               "                      (default: the work area)\n"
               "  --interval MS       refresh every MS milliseconds, 1 to 10000 (default 33)\n"
               "  --print             write each client's surface message to standard output:\n"
               "                      \"created ID WxH\", \"released ID\", \"moved ID LEFT,TOP\"\n"
               "  --help              show this text\n");
}

int fail(const std::string& what) {
  std::fprintf(stderr, "tervohost: %s (tervohost --help lists the options)\n", what.c_str());
  return 2;
}

// The screen the geometry's far edges belong to: every monitor together.
void screensize(int& width, int& height) {
  width = height = 0;
  for (const tmonitor& m : desktop().monitors()) {
    width = std::max(width, m.bounds.right);
    height = std::max(height, m.bounds.bottom);
  }
}

}  // namespace

int main(int argc, char** argv) {
  thostoptions o;
  if (std::string wrong = parsehostoptions(std::vector<std::string>(argv + 1, argv + argc), o); !wrong.empty())
    return fail(wrong);
  if (o.help) {
    usage(stdout);
    return 0;
  }
  if (!opendisplay()) {
    std::fprintf(stderr, "tervohost: cannot open the X display %s\n", displaydescription().c_str());
    return 1;
  }
  catchstopsignals();
  initializesystemhelpers();
  // A second host would take the block over, and leave the clients without one when either ends.
  std::int64_t other = readtervosurfacehandle();
  if (other > 0 && windowsystem().iswindow(hwnd(other)) &&
      windowsystem().getwindowtext(hwnd(other)) == tsurfacehost::caption) {
    std::fprintf(stderr, "tervohost: another surface host runs already (window %lld)\n", static_cast<long long>(other));
    finalizesystemhelpers();
    return 1;
  }
  trect bounds = screeninfo().workarea();
  if (o.geometry) {
    int width = 0, height = 0;
    screensize(width, height);
    bounds = o.place.place(width, height);
  }
  int status = 0;
  {
    tapplication* app = application();
    app->setTitle("Tervo surface host");
    tsurfacehost host(app, o.clients, bounds, o.interval, o.print);
    app->CreateForm(&host);
    host.Show();
    // From inside the loop, which by then ends cleanly on SIGTERM and SIGINT.
    eventloop().post([&] {
      if (host.publish()) return;
      std::fprintf(stderr, "tervohost: cannot publish TervoSurfaceHWnd\n");
      status = 1;
      app->Terminate();
    });
    app->Run();
  }
  finalizesystemhelpers();
  return status;
}
