// Start-up time of build/quellix: from spawn to its first mapped window, on
// the display in DISPLAY (make bench starts none: run it under Xvfb).
#include <benchmark/benchmark.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

extern char** environ;
namespace fs = std::filesystem;

namespace {
bool mappedwindowof(Display* d, pid_t pid) {
  Atom netpid = XInternAtom(d, "_NET_WM_PID", False);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  bool found = false;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n && !found; ++i) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, kids[i], netpid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success && data && count == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid)) {
      XWindowAttributes wa;
      found = XGetWindowAttributes(d, kids[i], &wa) && wa.map_state == IsViewable;
    }
    if (data) XFree(data);
  }
  if (kids) XFree(kids);
  return found;
}

void BM_StartToFirstMappedWindow(benchmark::State& state) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows vanish while we look
  fs::path dir = fs::temp_directory_path() / ("quellix-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string exe = (dir / "quellixbench").string();
  fs::copy_file(fs::path(QUELLIX_BINARY_DIR) / "quellix", exe, fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    char* argv[] = {exe.data(), nullptr};
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
    while (!mappedwindowof(d, pid)) usleep(200);
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(d);
  fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstMappedWindow)->UseManualTime()->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
}  // namespace
