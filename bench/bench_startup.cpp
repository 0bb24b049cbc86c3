// Start-up time of build/quellix: from spawn to its first mapped window, and
// to the first strip painted on it, on the display in DISPLAY (make bench
// starts none: run it under Xvfb).
#include <benchmark/benchmark.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;
namespace fs = std::filesystem;

namespace {
// The viewable top-level window of the process, or 0.
Window mappedwindowof(Display* d, pid_t pid) {
  Atom netpid = XInternAtom(d, "_NET_WM_PID", False);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n && !found; ++i) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, kids[i], netpid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success && data && count == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid)) {
      XWindowAttributes wa;
      if (XGetWindowAttributes(d, kids[i], &wa) && wa.map_state == IsViewable) found = kids[i];
    }
    if (data) XFree(data);
  }
  if (kids) XFree(kids);
  return found;
}

// True once a pixel across the middle of the window differs from the plain
// wallpaper: the see-through panels mix it with their own colours.
bool paintedstrip(Display* d, Window w, unsigned long wallpaper) {
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, w, &wa) || wa.width < 1 || wa.height < 1) return false;
  XImage* row = XGetImage(d, w, 0, wa.height / 2, unsigned(wa.width), 1, AllPlanes, ZPixmap);
  if (!row) return false;
  bool differs = false;
  for (int x = 0; x < wa.width && !differs; ++x) differs = (XGetPixel(row, x, 0) & 0xFFFFFF) != (wallpaper & 0xFFFFFF);
  XDestroyImage(row);
  return differs;
}

// From spawn until the program's window is mapped and, when painted is set,
// shows its strip.
void startup(benchmark::State& state, bool painted) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows vanish while we look
  // A plain wallpaper: what an unpainted window shows through.
  const unsigned long wallpaper = 0x6A7F99;
  XSetWindowBackground(d, DefaultRootWindow(d), wallpaper);
  XClearWindow(d, DefaultRootWindow(d));
  XSync(d, False);
  fs::path dir = fs::temp_directory_path() / ("quellix-bench-" + std::to_string(getpid()));
  fs::create_directories(dir / "profile");
  // A user's every start but the first: the first opens the property wizard beside the strip.
  std::ofstream(dir / "profile" / "profile_mainform") << "firstboot,0\n";
  // Its own name: one copy runs per executable name, and others may be running Quellix.
  std::string exe = (dir / ("quellixbench" + std::to_string(getpid()))).string();
  fs::copy_file(fs::path(QUELLIX_BINARY_DIR) / "quellix", exe, fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    char* argv[] = {exe.data(), nullptr};
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
    Window w = 0;
    while (!(w = mappedwindowof(d, pid))) usleep(1000);
    while (painted && !paintedstrip(d, w, wallpaper)) usleep(1000);
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(d);
  fs::remove_all(dir);
}

void BM_StartToFirstMappedWindow(benchmark::State& state) { startup(state, false); }
void BM_StartToFirstPaintedStrip(benchmark::State& state) { startup(state, true); }
BENCHMARK(BM_StartToFirstMappedWindow)->UseManualTime()->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstPaintedStrip)->UseManualTime()->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
}  // namespace
