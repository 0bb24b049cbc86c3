// Quellix as a real process on the test display: one copy per executable
// name, a window that closes to exit code 0, a clear error without a display.
#include <gtest/gtest.h>
// X11 after the test framework: its macros (None, Bool) would break the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/x11/askclose.h"
#include "support/x11/windows.h"
#include "support/x11/xvfb.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
struct tchild {
  pid_t pid = -1;
  std::string errfile;
};

tchild spawn(const std::string& exe, const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {}) {
  tchild c;
  c.errfile = exe + "." + std::to_string(std::rand()) + ".err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Not the test's own output: a child left behind would keep the test runner waiting on it.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, c.errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool overridden = false;
    for (auto& o : env) overridden |= entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!overridden) envs.push_back(entry);
  }
  for (auto& e : env) envs.push_back(e);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn(&c.pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return c;
}

// Exit status, or -1 when it did not end in time.
int waitexit(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    // A busy server can turn a connection away for a moment.
    for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
    ASSERT_NE(d, nullptr) << "these tests need DISPLAY";
    // Windows of other clients come and go while we look at them.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    dir = fs::temp_directory_path() / ("quellix-proc-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    exe = (dir / ("quellixtest" + std::to_string(getpid()))).string();
    fs::copy_file(fs::path(QUELLIX_BINARY_DIR) / "quellix", exe);
    // Not the first start, which would open the property wizard beside the main window.
    fs::create_directories(dir / "profile");
    std::ofstream(dir / "profile" / "profile_mainform", std::ios::binary) << "firstboot,0\r\n";
  }
  void TearDown() override {
    for (pid_t p : started) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    if (d) XCloseDisplay(d);
    fs::remove_all(dir);
  }

  tchild start(const std::string& path, const std::vector<std::string>& args = {}) {
    tchild c = spawn(path, args);
    started.push_back(c.pid);
    return c;
  }

  tchild start(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    tchild c = spawn(path, args, env);
    started.push_back(c.pid);
    return c;
  }

  // The class of a window's WM_CLASS ("Quellix" for its forms, "FLTK" for a message box).
  std::string windowclass(Window w) { return ::windowclass(d, w).klass; }
  std::string windowname(Window w) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return {};
    std::string n = name;
    XFree(name);
    return n;
  }

  // The mapped top-level windows whose _NET_WM_PID is pid (and whose class is wmclass, when given).
  std::vector<Window> windowsof(pid_t pid, const std::string& wmclass = {}) {
    std::vector<Window> found;
    Atom netpid = XInternAtom(d, "_NET_WM_PID", False);
    for (Window w : childrenof(d, DefaultRootWindow(d))) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, w, netpid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
              Success && data && count == 1) {
        if (*reinterpret_cast<unsigned long*>(data) == unsigned(pid) && viewable(d, w) &&
            (wmclass.empty() || windowclass(w) == wmclass))
          found.push_back(w);
      }
      if (data) XFree(data);
    }
    return found;
  }

  // The first of them, waited for.
  Window findwindow(pid_t pid, std::chrono::milliseconds limit = 10s, const std::string& wmclass = {}) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::vector<Window> found = windowsof(pid, wmclass);
      if (!found.empty()) return found.front();
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }

  Display* d = nullptr;
  fs::path dir;
  std::string exe;
  std::vector<pid_t> started;
};
}  // namespace

TEST_F(Process, OneCopyPerExecutableNameAndCloseEndsWithCodeZero) {
  tchild first = start(exe);
  Window w = findwindow(first.pid);
  ASSERT_NE(w, 0u) << slurp(first.errfile);

  tchild second = start(exe);
  EXPECT_EQ(waitexit(second.pid, 5s), 0);
  EXPECT_EQ(slurp(second.errfile), "");  // silent
  EXPECT_EQ(findwindow(second.pid, 200ms), 0u);

  // Its own name: copies of other test runs on the machine hold theirs.
  std::string renamed = (dir / ("otherquellix" + std::to_string(getpid()))).string();
  fs::copy_file(exe, renamed);
  tchild other = start(renamed);
  Window ow = findwindow(other.pid);
  EXPECT_NE(ow, 0u) << "a copy under another name runs beside the first";

  EXPECT_EQ(waitexit(first.pid, 0ms), -1) << "the first copy keeps running";
  askclose(d, w);
  EXPECT_EQ(waitexit(first.pid, 10s), 0) << slurp(first.errfile);
  started.erase(started.begin());
  EXPECT_NE(slurp((dir / "profile" / "profile_mainform").string()).find("clientwidth,"), std::string::npos);

  // After a normal quit a new copy starts at once.
  tchild again = start(exe);
  Window aw = findwindow(again.pid);
  EXPECT_NE(aw, 0u);
  if (aw) askclose(d, aw);
  if (ow) askclose(d, ow);
  EXPECT_EQ(waitexit(again.pid, 10s), 0);
  EXPECT_EQ(waitexit(other.pid, 10s), 0);
  started.clear();
}

TEST_F(Process, WithoutADisplayItSaysSoAndFails) {
  tchild c = spawn(exe, {}, {"DISPLAY=:4242"});
  started.push_back(c.pid);
  int rc = waitexit(c.pid, 10s);
  if (rc != -1) started.clear();
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, -1);
  EXPECT_NE(slurp(c.errfile).find("cannot open the X display \":4242\""), std::string::npos) << slurp(c.errfile);
}

TEST_F(Process, TerminationSignalQuitsCleanlyAndSavesSettings) {
  tchild c = start(exe);
  ASSERT_NE(findwindow(c.pid), 0u) << slurp(c.errfile);
  fs::remove(dir / "profile" / "profile_mainform");
  kill(c.pid, SIGTERM);
  EXPECT_EQ(waitexit(c.pid, 10s), 0);
  started.clear();
  EXPECT_NE(slurp((dir / "profile" / "profile_mainform").string()).find("left,"), std::string::npos);
}

// A settings file no store can read: one line naming it and the reason, and the same in a
// message box, then exit code 1 (a FIFO must not hang the start), and nothing written.
TEST_F(Process, UnreadableSettingsFileEndsWithOneLineAndCodeOne) {
  const fs::path profile = dir / "profile" / "profile_mainform";
  struct {
    const char* kind;
    const char* reason;
  } cases[] = {{"folder", "Is a directory"}, {"loop", "Too many levels of symbolic links"},
               {"fifo", "Not a regular file (a FIFO)"}};
  for (const auto& c : cases) {
    fs::remove_all(dir / "profile");
    fs::create_directories(dir / "profile");
    if (std::string(c.kind) == "folder") fs::create_directory(profile);
    if (std::string(c.kind) == "loop") fs::create_symlink("profile_mainform", profile);
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(mkfifo(profile.c_str(), 0600), 0);
    }
    tchild q = start(exe);
    // A start from the desktop menu would show nothing else: the display shows it in a box.
    Window box = findwindow(q.pid, 10s, "FLTK");
    ASSERT_NE(box, 0u) << c.kind << ": " << slurp(q.errfile);
    EXPECT_EQ(windowname(box), "Quellix");
    EXPECT_EQ(waitexit(q.pid, 0ms), -1) << "the box waits for the user";
    askclose(d, box);
    EXPECT_EQ(waitexit(q.pid, 10s), 1) << c.kind << ": " << slurp(q.errfile);
    started.clear();
    EXPECT_EQ(slurp(q.errfile),
              "quellix: cannot read the settings file " + profile.string() + ": " + c.reason + "\n");
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir / "profile")) entries += e.path() != profile;
    EXPECT_EQ(entries, 0) << c.kind << ": nothing else written";
  }
}

// FLTK's options come from its own defaults: a start reads and writes no FLTK preference file
// (FLTK would make ~/.fltk/, and as root rewrite /etc/fltk/fltk.org/fltk.prefs, as soon as a
// widget asks for one: the first start's property wizard does).
TEST_F(Process, AStartWritesNoToolkitPreferences) {
  fs::remove(dir / "profile" / "profile_mainform");  // the first start: the wizard opens
  fs::create_directories(dir / "home");
  tchild c = start(exe, {}, {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string()});
  // The strip and the property wizard of the first start.
  auto end = std::chrono::steady_clock::now() + 10s;
  while (windowsof(c.pid).size() < 2 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(windowsof(c.pid).size(), 2u) << slurp(c.errfile);
  kill(c.pid, SIGTERM);
  EXPECT_EQ(waitexit(c.pid, 10s), 0) << slurp(c.errfile);
  started.clear();
  EXPECT_TRUE(fs::is_empty(dir / "home"));
  EXPECT_FALSE(fs::exists(dir / "config"));
}

// A portable copy whose profile/ cannot be written starts on its settings, says once where they
// go from now on, and saves them there; the read-only copy stays as it was.
TEST_F(Process, AReadOnlyProfileFolderIsReadAndSavedToTheUsersConfig) {
  const std::string original = "firstboot,0\r\nclientwidth,321\r\n";
  std::ofstream(dir / "profile" / "profile_mainform", std::ios::binary) << original;
  fs::permissions(dir / "profile", fs::perms(0555));
  const fs::path config = dir / "config";
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + config.string()};
  tchild c = start(exe, {}, env);
  // Standard error goes to a file, as from the desktop menu: the box says it too.
  Window box = findwindow(c.pid, 10s, "FLTK");
  ASSERT_NE(box, 0u) << slurp(c.errfile);
  askclose(d, box);
  Window w = findwindow(c.pid, 10s, "Quellix");
  ASSERT_NE(w, 0u) << slurp(c.errfile);
  askclose(d, w);
  EXPECT_EQ(waitexit(c.pid, 10s), 0) << slurp(c.errfile);
  started.clear();
  const std::string saved = (config / "quellix" / "profile").string() + "/";
  EXPECT_EQ(slurp(c.errfile), "quellix: the settings folder " + (dir / "profile").string() +
                                  "/ is read-only: the settings are read there and saved to " + saved +
                                  " from now on\n");
  // The width came from the read-only copy (the default differs).
  EXPECT_NE(slurp(saved + "profile_mainform").find("clientwidth,321\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(saved + "profile_cpuloadpanel"));
  EXPECT_EQ(slurp((dir / "profile" / "profile_mainform").string()), original);
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir / "profile")) entries += e.path().filename() != "profile_mainform";
  EXPECT_EQ(entries, 0);

  // From then on the saved settings are read, without a word.
  tchild again = start(exe, {}, env);
  Window aw = findwindow(again.pid, 10s, "Quellix");
  ASSERT_NE(aw, 0u) << slurp(again.errfile);
  askclose(d, aw);
  EXPECT_EQ(waitexit(again.pid, 10s), 0);
  started.clear();
  EXPECT_EQ(slurp(again.errfile), "");
  fs::permissions(dir / "profile", fs::perms::owner_all);
}

// Settings reach the disk soon after a change, and a server that goes away
// costs none of them: the position of a move is in the profile before any exit,
// and a key's nudge just before the server dies is saved on the way out.
TEST_F(Process, ALostServerKeepsEverySettingChanged) {
  txvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty());
  Display* own = XOpenDisplay(server.display().c_str());
  ASSERT_NE(own, nullptr);
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  tchild c = spawn(exe, {}, {"DISPLAY=" + server.display()});
  started.push_back(c.pid);
  std::swap(d, own);  // findwindow looks on the test's own server
  Window w = findwindow(c.pid);
  std::swap(d, own);
  ASSERT_NE(w, 0u) << slurp(c.errfile);
  const fs::path profile = dir / "profile" / "profile_mainform";
  auto saved = [&](const std::string& line) { return ("\n" + slurp(profile.string())).find("\n" + line + "\r\n") != std::string::npos; };
  auto until = [](const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms))
      if (done()) return true;
    return done();
  };
  // A move (no window manager: the window goes where it is told).
  XMoveWindow(own, w, 123, 234);
  XSync(own, False);
  EXPECT_TRUE(until([&] { return saved("left,123") && saved("top,234"); })) << slurp(profile.string());
  EXPECT_EQ(waitexit(c.pid, 0ms), -1) << "saved before any exit";

  // Ctrl+Shift+Right nudges it four pixels; once the server has it there, the program has it too.
  sendkey(own, w, XStringToKeysym("Right"), ControlMask | ShiftMask);
  XSync(own, False);
  EXPECT_TRUE(until([&] {
    XWindowAttributes a;
    Window child;
    int x = 0, y = 0;
    return XGetWindowAttributes(own, w, &a) && XTranslateCoordinates(own, w, a.root, 0, 0, &x, &y, &child) && x == 127;
  }));
  ASSERT_FALSE(saved("left,127")) << "saved before the server went: nothing left to show";
  XCloseDisplay(own);
  server.kill();
  EXPECT_EQ(waitexit(c.pid, 20s), 1);
  started.clear();
  EXPECT_NE(slurp(c.errfile).find("the connection to the X server was lost"), std::string::npos) << slurp(c.errfile);
  EXPECT_TRUE(saved("left,127")) << slurp(profile.string());
  EXPECT_TRUE(saved("top,234"));
}
