// A strip and statsdump fed by a Prometheus node exporter started on a free
// loopback port, beside a strip of this machine: names, live figures, a
// stalled and a dead exporter, and an exporter that answers badly on purpose.
#include "support/x11/quellixdesktop.h"
// After Xlib (quellixdesktop.h): the socket headers define nothing it needs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <X11/Xutil.h>

#include <map>
#include <regex>
#include <set>

namespace {

// A loopback port nothing listens on now.
int freeport() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&a), &len))
    return 0;
  close(s);
  return ntohs(a.sin_port);
}

bool listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(std::uint16_t(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

std::string statsdumppath() { return std::string(QUELLIX_BINARY_DIR) + "/tools/statsdump"; }

// statsdump's "name value # source" lines by name.
std::map<std::string, std::string> table(const std::string& text) {
  std::map<std::string, std::string> t;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string name, value;
    if (l >> name >> value) t[name] = value + line.substr(line.find('#') == std::string::npos ? line.size() : line.find('#') - 1);
  }
  return t;
}
double figure(const std::map<std::string, std::string>& t, const std::string& name) {
  auto it = t.find(name);
  return it == t.end() ? -1 : std::atof(it->second.c_str());
}
// The exporter's own figure for a metric without labels.
double metric(const std::string& page, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(page, m, std::regex("\n" + name + " ([^\n]+)\n"))) return -1;
  return std::atof(m[1].str().c_str());
}
bool within(double a, double b, double share) { return a > 0 && b > 0 && std::abs(a - b) <= share * std::max(a, b); }

class remote : public tquellixdesktop {
 protected:
  remote() : tquellixdesktop("remote", 5000) {}
  void SetUp() override {
    tquellixdesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    profile("mainform", "firstboot,0\r\n");
    if (run("command -v prometheus-node-exporter >/dev/null").status != 0)
      GTEST_SKIP() << "needs prometheus-node-exporter (scripts/deps.sh test)";
    port = freeport();
    ASSERT_GT(port, 0);
    startexporter();
  }
  void TearDown() override {
    if (remotepid > 0) {
      kill(remotepid, SIGTERM);
      until([&] { return kill(remotepid, 0) != 0; }, 5000);
    }
    if (exporter > 0) {
      kill(exporter, SIGCONT);
      kill(exporter, SIGKILL);
    }
    if (canned > 0) kill(canned, SIGKILL);
    if (trayer > 0) kill(trayer, SIGTERM);
    tquellixdesktop::TearDown();
  }

  void startexporter() {
    tcommandresult r = run("prometheus-node-exporter --web.listen-address=127.0.0.1:" + std::to_string(port) +
                           " --collector.processes >/dev/null 2>&1 & echo $!");
    exporter = std::atoi(r.output.c_str());
    ASSERT_GT(exporter, 0);
    ASSERT_TRUE(until([&] { return listening(port); }, 10000)) << "the exporter did not come up";
  }
  void killexporter() {
    kill(exporter, SIGKILL);
    until([&] { return !listening(port); }, 5000);
    run("wait " + std::to_string(exporter) + " 2>/dev/null");
    exporter = 0;
  }
  std::string hostport() const { return "127.0.0.1:" + std::to_string(port); }
  std::string sourcefolder() const { return "profile/sources/127.0.0.1_" + std::to_string(port) + "/"; }
  void sourceprofile(const std::string& owner, const std::string& text) {
    std::filesystem::create_directories(tree->path(sourcefolder()));
    std::ofstream(tree->path(sourcefolder() + "profile_" + owner), std::ios::binary) << text;
  }

  void starttray() {
    tcommandresult r = run("trayer --edge top --align right --widthtype request --height 24 --transparent false "
                           "--SetDockType true >/dev/null 2>&1 & echo $!");
    trayer = std::atoi(r.output.c_str());
    ASSERT_GT(trayer, 0);
  }

  // A strip of the exporter, hidden in the tray, with the frame rate and free memory shown:
  // its tray tip then holds both within its 63 characters.
  void launchremote(const std::string& url) {
    sourceprofile("mainform", "firstboot,0\r\nvisible,0\r\n");
    for (const char* hidden : {"cpuloadpanel", "freesystemresourcepanel", "allocatedmemorysizepanel"})
      sourceprofile(hidden, "visible,0\r\n");
    tcommandresult r = run("'" + exe + "' --source '" + url + "' >/dev/null 2>'" + tree->path("remote.err") +
                           "' & echo $!");
    remotepid = std::atoi(r.output.c_str());
    ASSERT_GT(remotepid, 0);
  }
  // The tray icon of a hidden strip (only the remote one hides): our class and the XEmbed
  // property, docked in the notification area.
  Window trayicon() {
    const Atom xembed = XInternAtom(d, "_XEMBED_INFO", False);
    return findwindow(d, root, [&](Window w) {
      if (parentof(d, w) == root) return false;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      const bool embedded = XGetWindowProperty(d, w, xembed, 0, 2, False, AnyPropertyType, &type, &format, &items,
                                               &after, &data) == Success && type != 0;
      if (data) XFree(data);
      return embedded && windowclass(d, w).name == "quellix" && viewable(w);
    });
  }
  // The pointer rests on the icon: the tooltip shows, and keeps, the strip's tip. The
  // notification area may still move the icon as it docks: the pointer follows it.
  void hover() {
    Window icon = 0;
    ASSERT_TRUE(until([&] { return (icon = trayicon()) != 0; }, 15000)) << "no tray icon; " << readerr();
    int step = 0;
    ASSERT_TRUE(until([&] {
      if (!tip().empty()) return true;
      int x = 0, y = 0;
      Window child;
      XTranslateCoordinates(d, trayicon(), root, 10 + step % 3, 10 + step % 3, &x, &y, &child);
      ++step;
      run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
      pause(700);
      return !tip().empty();
    }, 10000)) << "no tooltip";
  }
  // The tooltip's text (its name), empty while none shows. The tip is taken anew when the
  // pointer moves over the icon: it moves a pixel first.
  std::string tip() {
    jiggle = !jiggle;
    run(std::string("xdotool mousemove_relative -- ") + (jiggle ? "1 0" : "-1 0"));
    pause(50);
    const std::string lead = "\"" + hostport() + ": ";
    std::istringstream in(run("xwininfo -root -children 2>/dev/null").output);
    std::string line;
    while (std::getline(in, line)) {
      std::size_t at = line.find(lead);
      if (at == std::string::npos) continue;
      std::size_t end = line.find("\": ", at + 1);
      return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }
    return "";
  }
  std::string readerr() const {
    std::ifstream in(tree->path("remote.err"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int fps() {
    std::smatch m;
    std::string t = tip();
    return std::regex_search(t, m, std::regex("FPS: ([0-9]+)fps")) ? std::atoi(m[1].str().c_str()) : -1;
  }
  bool freeknown() { return std::regex_search(tip(), std::regex("Free: [0-9,]+KB")); }
  bool freeunknown() { return tip().find("Free: Unknown") != std::string::npos; }
  // Every settings file of the local strip, by name, with its text.
  std::map<std::string, std::string> localprofiles() {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::directory_iterator(tree->path("profile")))
      if (e.is_regular_file()) files[e.path().filename().string()] = tree->read("profile/" + e.path().filename().string());
    return files;
  }

  // The left half of a strip of two panels: its frame-rate panel, on a plain wallpaper.
  std::vector<unsigned long> fpspanel(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    std::vector<unsigned long> pixels;
    XImage* img = XGetImage(d, w, 0, 0, unsigned(a.width / 2 - 4), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img) return pixels;
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) pixels.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return pixels;
  }

  // Covers the strip's frame-rate panel with a magenta window and takes it away: the
  // server keeps no copy of what was covered, so the panel shows again only when the
  // strip's loop runs and paints it.
  bool paintsagainafterbeingcovered(Window w) {
    constexpr unsigned long magenta = 0xFF00FF;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    // What the screen shows there, the cover included.
    auto showsmagenta = [&] {
      XImage* img = XGetImage(d, root, x, y, unsigned(a.width / 2), unsigned(a.height), AllPlanes, ZPixmap);
      if (!img) return false;
      bool found = false;
      for (int py = 0; py < img->height && !found; ++py)
        for (int px = 0; px < img->width && !found; ++px) found = (XGetPixel(img, px, py) & 0xFFFFFF) == magenta;
      XDestroyImage(img);
      return found;
    };
    XSetWindowAttributes sa{};
    sa.override_redirect = True;
    sa.background_pixel = magenta;
    Window cover = XCreateWindow(d, root, x, y, unsigned(a.width / 2), unsigned(a.height), 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &sa);
    XMapRaised(d, cover);
    XSync(d, False);
    const bool covered = until(showsmagenta, 15000);
    XDestroyWindow(d, cover);
    XSync(d, False);
    return covered && until([&] { return !showsmagenta(); }, 15000);
  }

  bool jiggle = false;
  int port = 0;
  int exporter = 0, remotepid = 0, canned = 0, trayer = 0;
};

TEST_F(remote, StatsdumpAgreesWithTheExporterAndWithThisMachinesTable) {
  // Memory and threads move while builds and tests run: each figure must lie within 5 % of
  // what the exporter said just before and just after it was taken; the commit charge and the
  // thread count within 25 %, since every process started meanwhile moves them by a large share.
  tcommandresult first = run("curl -s http://" + hostport() + "/metrics");
  tcommandresult remote = run("'" + statsdumppath() + "' --source " + hostport());
  tcommandresult local = run("'" + statsdumppath() + "'");
  tcommandresult last = run("curl -s http://" + hostport() + "/metrics");
  ASSERT_EQ(remote.status, 0) << remote.output;
  auto r = table(remote.output), l = table(local.output);
  struct tbracketed {
    const char* counter;
    const char* metric;
    double share;
  };
  for (auto [counter, name, share] : {tbracketed{"VMM\\cpgFree", "node_memory_MemFree_bytes", 0.05},
                                      tbracketed{"VMM\\cpgCommit", "node_memory_Committed_AS_bytes", 0.25},
                                      tbracketed{"KERNEL\\Threads", "node_processes_threads", 0.25}}) {
    const double a = metric(first.output, name), b = metric(last.output, name);
    const double lo = std::min(a, b) * (1 - share), hi = std::max(a, b) * (1 + share);
    EXPECT_TRUE(a > 0 && figure(r, counter) >= lo && figure(r, counter) <= hi)
        << counter << " " << figure(r, counter) << " not within " << lo << " .. " << hi;
    EXPECT_TRUE(a > 0 && figure(l, counter) >= lo && figure(l, counter) <= hi)
        << counter << " of this machine " << figure(l, counter) << " not within " << lo << " .. " << hi;
  }
  EXPECT_EQ(figure(r, "memory.total"), figure(l, "memory.total"));
  EXPECT_EQ(figure(r, "swap.total"), figure(l, "swap.total"));
  EXPECT_TRUE(within(figure(r, "uptime"), figure(l, "uptime"), 0.01));
  EXPECT_GE(figure(r, "KERNEL\\CPUUsage"), 0);
  // Each line names the metric it comes from.
  EXPECT_NE(r["VMM\\cpgFree"].find("# node_memory_MemFree_bytes"), std::string::npos) << r["VMM\\cpgFree"];
  EXPECT_NE(r["KERNEL\\Threads"].find("# node_processes_threads"), std::string::npos);

  killexporter();
  tcommandresult gone = run("'" + statsdumppath() + "' --source " + hostport() + " 2>&1");
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.output.rfind("statsdump: cannot read http://" + hostport() + "/metrics: ", 0), 0u) << gone.output;
  EXPECT_EQ(std::count(gone.output.begin(), gone.output.end(), '\n'), 1) << gone.output;
}

TEST_F(remote, AStripBesideTheLocalOneFollowsTheExporterThroughAnOutageAndAStall) {
  starttray();
  // Both strips show the frame rate and free memory, over a plain wallpaper.
  ASSERT_EQ(run("hsetroot -solid '#608060' >/dev/null 2>&1").status, 0);
  for (const char* hidden : {"cpuloadpanel", "freesystemresourcepanel", "allocatedmemorysizepanel"})
    profile(hidden, "visible,0\r\n");
  launch();
  Window local = 0;
  ASSERT_TRUE(until([&] { return (local = viewablewindow("--class Quellix")) != 0; }, 10000)) << errors();
  // The local strip saves its place a moment after it starts: what it wrote then is what must stay.
  ASSERT_TRUE(until([&] { return profile("mainform").find("clientwidth,") != std::string::npos; }, 15000));
  pause(3000);
  const auto before = localprofiles();
  launchremote(hostport());
  // Beside the local strip, named after its host.
  ASSERT_TRUE(until([&] {
    return run("xdotool search --pid " + std::to_string(remotepid) + " --name '^Quellix - " + hostport() +
               "$' 2>/dev/null").output.size() > 0;
  })) << readerr();
  EXPECT_TRUE(alive());
  hover();
  ASSERT_TRUE(until([&] { return freeknown(); }, 15000)) << tip();
  EXPECT_EQ(tip().find("unreachable"), std::string::npos) << tip();

  // Gone: Unknown within two seconds (the tip is rebuilt once a second on top of that); the
  // time is printed, and only a strip that never tells fails, since load can stretch it.
  killexporter();
  auto lost = std::chrono::steady_clock::now();
  EXPECT_TRUE(until([&] { return freeunknown() && tip().find("source unreachable") != std::string::npos; }, 15000))
      << tip();
  std::printf("[ figures ] the tip read Unknown %lld ms after the exporter died\n",
              (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lost)
                  .count());
  startexporter();
  EXPECT_TRUE(until([&] { return freeknown(); }, 15000)) << tip();
  EXPECT_NE(readerr().find("quellix: cannot read the source http://" + hostport() + "/metrics: "), std::string::npos)
      << readerr();

  // Shown beside the local strip, then the exporter stalls: the frame rate stays the local strip's.
  run("xdotool click 1");
  Window strip = 0;
  ASSERT_TRUE(until([&] {
    std::istringstream in(run("xdotool search --pid " + std::to_string(remotepid) + " --name '^Quellix - ' 2>/dev/null").output);
    unsigned long id = 0;
    while (in >> id)
      if (viewable(Window(id))) strip = Window(id);
    return strip != 0;
  }, 15000));
  run("xdotool search --pid " + std::to_string(remotepid) + " --name '^Quellix - ' windowmove %1 40 400");
  pause(1500);
  kill(exporter, SIGSTOP);
  // Its loop does not wait for the exporter: it paints what was covered at once.
  EXPECT_TRUE(paintsagainafterbeingcovered(strip)) << "the remote strip's loop stands still while the exporter stalls";
  // Under load the local strip reads 28 to 31 fps too: the remote one reads as one of
  // the figures the local one showed meanwhile (how often depends on the load: printed).
  std::set<std::vector<unsigned long>> localfigures;
  std::vector<std::vector<unsigned long>> remotefigures;
  for (int i = 0; i < 12; ++i) {
    pause(400);
    XSync(d, False);
    remotefigures.push_back(fpspanel(strip));
    localfigures.insert(fpspanel(local));
  }
  const auto same = std::count_if(remotefigures.begin(), remotefigures.end(),
                                  [&](const auto& f) { return localfigures.count(f) > 0; });
  std::printf("[ figures ] during the stall the remote frame rate read as a local one in %d of %d looks\n", int(same),
              int(remotefigures.size()));
  EXPECT_GE(same, 1);
  run("import -window root '" + tree->path("stall.png") + "' 2>/dev/null");
  kill(exporter, SIGCONT);

  // Closed: the local strip's settings are as they were.
  kill(remotepid, SIGTERM);
  ASSERT_TRUE(until([&] { return kill(remotepid, 0) != 0; }, 15000));
  remotepid = 0;
  EXPECT_TRUE(std::filesystem::exists(tree->path(sourcefolder() + "profile_mainform")));
  EXPECT_EQ(localprofiles(), before);
  EXPECT_TRUE(alive()) << "the local strip ended too";
}

TEST_F(remote, AnExporterThatAnswersBadlyGivesUnknownAndOneClearLine) {
  const std::string portfile = tree->path("canned.port");
  tcommandresult r = run("python3 '" QUELLIX_SOURCE_DIR "/tests/x11/remote/cannedexporter.py' '" + portfile +
                         "' >/dev/null 2>&1 & echo $!");
  canned = std::atoi(r.output.c_str());
  ASSERT_TRUE(until([&] { return std::filesystem::exists(portfile); }, 10000));
  const std::string base = "http://127.0.0.1:" + tree->read("canned.port");
  struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"/malformed", "not an exporter's metrics (line 7: the value of the label mode is not closed)"},
      {"/huge", "the response is larger than 4 MB"},
      {"/slow", "timed out (no answer) after 1500 ms"},
      {"/truncated", "transfer closed with"},
      {"/error", "HTTP status 500"},
  };
  for (const auto& c : cases) {
    tcommandresult out = run("'" + statsdumppath() + "' --source " + base + c.path + " 2>&1");
    EXPECT_EQ(out.status, 1) << c.path;
    EXPECT_EQ(out.output.rfind("statsdump: cannot read " + base + c.path + ": ", 0), 0u) << out.output;
    EXPECT_NE(out.output.find(c.reason), std::string::npos) << out.output;
    EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
  }
  tcommandresult good = run("'" + statsdumppath() + "' --source " + base + "/metrics");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(figure(table(good.output), "VMM\\cpgFree"), 4.2e9);

  // A strip on the malformed page: running, Unknown, and the reason said once.
  starttray();
  port = std::atoi(tree->read("canned.port").c_str());
  launchremote(base + "/malformed");
  hover();
  EXPECT_TRUE(until([&] { return freeunknown() && tip().find("source unreachable") != std::string::npos; })) << tip();
  pause(1500);
  EXPECT_TRUE(kill(remotepid, 0) == 0);
  const std::string err = readerr();
  EXPECT_NE(err.find("cannot read the source " + base + "/malformed: not an exporter's metrics (line 7"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
