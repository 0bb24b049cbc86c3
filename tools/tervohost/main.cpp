// tervohost: the family's surface host. Family windows in Tervo mode draw
// themselves into a shared block instead of on screen; the host shows each
// picture in its own window, beneath everything, at the client's place.
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/display.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/windowsystem.h"
#include "platform/ui/screen.h"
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
               "  --geometry WxH+X+Y  the host window's place (default: the work area)\n"
               "  --interval MS       refresh every MS milliseconds, 1 to 10000 (default 33)\n"
               "  --print             write each client's surface message to standard output:\n"
               "                      \"created ID WxH\", \"released ID\", \"moved ID LEFT,TOP\"\n"
               "  --help              show this text\n");
}

int fail(const std::string& what) {
  std::fprintf(stderr, "tervohost: %s (tervohost --help lists the options)\n", what.c_str());
  return 2;
}

// A whole decimal number and nothing else.
bool tonumber(const std::string& s, long long low, long long high, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == 0 && v >= low && v <= high && (std::isdigit(static_cast<unsigned char>(s[0])) ||
                                                        ((s[0] == '-' || s[0] == '+') && s.size() > 1));
}

bool parsegeometry(const std::string& g, trect& r) {
  int w = 0, h = 0, x = 0, y = 0;
  char sx = 0, sy = 0;
  int used = 0;
  if (std::sscanf(g.c_str(), "%dx%d%c%d%c%d%n", &w, &h, &sx, &x, &sy, &y, &used) != 6 ||
      used != int(g.size()) || w <= 0 || h <= 0 || w > 32767 || h > 32767 || (sx != '+' && sx != '-') ||
      (sy != '+' && sy != '-'))
    return false;
  if (sx == '-') x = -x;
  if (sy == '-') y = -y;
  r = {x, y, x + w, y + h};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::uint32_t, std::string> clients;
  trect bounds;
  bool geometry = false;
  int interval = 33;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    if (a == "--print") {
      print = true;
      continue;
    }
    if (a != "--client" && a != "--geometry" && a != "--interval") return fail("unknown argument \"" + a + "\"");
    if (i + 1 >= argc) return fail(a + " needs a value");
    std::string v = argv[++i];
    if (a == "--client") {
      auto eq = v.find('=');
      long long id = 0;
      if (eq == std::string::npos || !tonumber(v.substr(0, eq), 0, 0xFFFFFFFFll, id) || eq + 1 == v.size())
        return fail("--client wants ID=NAME, got \"" + v + "\"");
      clients[std::uint32_t(id)] = v.substr(eq + 1);
    } else if (a == "--geometry") {
      if (!parsegeometry(v, bounds)) return fail("--geometry wants WxH+X+Y, got \"" + v + "\"");
      geometry = true;
    } else {
      long long ms = 0;
      if (!tonumber(v, 1, 10000, ms)) return fail("--interval wants 1 to 10000, got \"" + v + "\"");
      interval = int(ms);
    }
  }
  if (clients.empty()) clients[0] = "Quellix";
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
  if (!geometry) bounds = screeninfo().workarea();
  int status = 0;
  {
    tapplication* app = application();
    app->setTitle("Tervo surface host");
    tsurfacehost host(app, clients, bounds, interval, print);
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
