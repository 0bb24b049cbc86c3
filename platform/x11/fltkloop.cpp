// The real event loop. Our timers keep their own due times. While no FLTK
// window is shown (the strip alone, or nothing) the loop sleeps in epoll on the
// X connection and runs due timers and checks itself: FLTK's wait reads the
// clock, selects and flushes with a socket read on every wake, which for a
// strip that wakes 30 times a second costs as much as its drawing. It reads
// window events in batches and hands each to FLTK. Every wait of FLTK's
// (dialogs, menus, message boxes) goes through FLTK, where one FLTK timeout
// armed for the next due timer keeps our timers running.
#include "platform/x11/fltkloop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/process.h"
#include "platform/ui/eventloop.h"
#include "platform/x11/xdisplay.h"

// FLTK's own (exported, not declared): its wait hands every event to the system handlers
// first, and to fl_handle only when none took it.
int fl_send_system_handlers(void* event);

namespace {
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

std::int64_t monotonicns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class tfltkloop : public teventloop {
 public:
  void run() override {
    Display* d = xdisplay();
    catchstopsignals();
    while (!terminated_) {
      runposted();
      if (terminated_) break;
      if (fltkquiet())
        leanwait(d);
      else
        fltkwait(1e20);
    }
  }

  void processmessages() override {
    runposted();
    if (xdisplay()) {
      ++fltkwaiting_;
      armpump();
      Fl::check();
      --fltkwaiting_;
    } else {
      firedue();
      runchecks();
    }
    runposted();
  }

  // Sleeps in FLTK until a window event, a timer or posted work wakes it.
  void waitmessages() override {
    runposted();
    if (terminated_ || !posted_.empty()) return;
    if (xdisplay()) {
      fltkwait(1e20);
    } else {
      const timespec tenms{0, 10'000'000};
      if (waitforinput(nullptr, &tenms) > 0) takesignals();
      firedue();
      runchecks();
    }
    runposted();
  }

  void terminate() override {
    terminated_ = true;
    wake();
  }
  bool terminated() const override { return terminated_; }
  void restart() { terminated_ = false; }

  int settimer(int intervalms, ttimerproc proc) override {
    int id = ++lastid_;
    auto t = std::make_unique<entry>();
    t->period = std::max<std::int64_t>(1, intervalms) * 1000000;
    t->due = monotonicns() + t->period;
    t->slack = t->period / 20;
    t->proc = std::move(proc);
    std::int64_t wake = t->due + t->slack;
    timers_[id] = std::move(t);
    if (wake < pumpat_) armpump();
    return id;
  }

  void killtimer(int id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Killed from inside its own tick: freed once the outermost tick returns.
    if (it->second->running) graveyard_.push_back(std::move(it->second));
    timers_.erase(it);
  }

  void post(std::function<void()> work) override {
    posted_.push_back(std::move(work));
    wake();
  }

  std::uint64_t nowms() const override { return std::uint64_t(monotonicns() / 1000000); }

  bool watchfd(int fd, bool read, bool write, std::function<void()> proc) override {
    if (fd < 0) return false;
    const bool known = watches_.count(fd) != 0;
    watches_[fd] = {read, write, std::make_shared<std::function<void()>>(std::move(proc))};
    std::uint32_t events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
    if (epollfd_ >= 0) {
      epoll_event ev{};
      ev.events = events;
      ev.data.fd = fd;
      if (epoll_ctl(epollfd_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev) != 0 && known)
        epoll_ctl(epollfd_, EPOLL_CTL_ADD, fd, &ev);
    }
    if (xdisplay()) {
      // FLTK's own waits (dialogs, menus) watch it too.
      if (known) Fl::remove_fd(fd);
      Fl::add_fd(fd, (read ? FL_READ : 0) | (write ? FL_WRITE : 0), [](int f, void* self) {
        static_cast<tfltkloop*>(self)->runwatch(f);
      }, this);
    }
    return true;
  }

  void unwatchfd(int fd) override {
    if (watches_.erase(fd) == 0) return;
    if (epollfd_ >= 0) epoll_ctl(epollfd_, EPOLL_CTL_DEL, fd, nullptr);
    if (xdisplay()) Fl::remove_fd(fd);
  }

  void catchstopsignals() {
    if (signalpipe(0) >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalpipe(0) = fds[0];
    signalpipe(1) = fds[1];
    Fl::add_fd(fds[0], FL_READ, [](int, void* self) { static_cast<tfltkloop*>(self)->takesignals(); }, this);
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaction(sig, &sa, nullptr);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
  }

  void addcheck(tloopcallback fn, void* arg) {
    if (!checkinstalled_ && xdisplay()) {
      // FLTK's own waits (menus, message boxes) run them too.
      Fl::add_check([](void* self) { static_cast<tfltkloop*>(self)->runchecks(); }, this);
      checkinstalled_ = true;
    }
    if (std::find(checks_.begin(), checks_.end(), tcheck{fn, arg}) == checks_.end()) checks_.push_back({fn, arg});
  }
  void removecheck(tloopcallback fn, void* arg) { std::erase(checks_, tcheck{fn, arg}); }

  void addtimeout(double seconds, tloopcallback fn, void* arg) {
    removetimeout(fn, arg);
    int* slot = &timeouts_[{fn, arg}];
    *slot = settimer(int(seconds * 1000 + 0.5), [this, fn, arg] {
      removetimeout(fn, arg);
      fn(arg);
    });
  }
  void removetimeout(tloopcallback fn, void* arg) {
    auto it = timeouts_.find({fn, arg});
    if (it == timeouts_.end()) return;
    killtimer(it->second);
    timeouts_.erase(it);
  }

 private:
  // A timer may run up to a twentieth of its period late, so that the strip's one-second
  // timers ride on a frame's wake instead of waking the process on their own.
  struct entry {
    std::int64_t period = 0, due = 0, slack = 0;
    ttimerproc proc;
    int running = 0;
  };
  using tcheck = std::pair<tloopcallback, void*>;

  // No FLTK window shown, no grab, no modal window: nothing of FLTK's needs its wait.
  static bool fltkquiet() {
    if (Fl::grab() || Fl::modal()) return false;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->visible()) return false;
    return true;
  }

  void fltkwait(double seconds) {
    ++fltkwaiting_;
    armpump();
    Fl::wait(seconds);
    --fltkwaiting_;
  }

  // One turn without FLTK. As FLTK's wait does, it first runs the checks and sends what the
  // last turn asked of the server (posted work may have painted since the timers ran), then
  // sleeps until the next timer or until the X connection or a signal has something; what
  // arrives goes to FLTK, due timers run here.
  void leanwait(Display* d) {
    runchecks();
    if (d && XNextRequest(d) != flushed_) {
      XFlush(d);
      flushed_ = XNextRequest(d);
    }
    if (d && XQLength(d) > 0) return readbatch(d);
    std::int64_t due = nextwake();
    timespec ts{}, *timeout = nullptr;
    if (due != never) {
      std::int64_t wait = std::max<std::int64_t>(0, due - monotonicns());
      ts = {time_t(wait / 1000000000), long(wait % 1000000000)};
      timeout = &ts;
    }
    if (waitforinput(d, timeout) > 0) {
      if (d) return readbatch(d);
      takesignals();
      return;
    }
    firedue();
  }

  // At most a batch of X events, handed to FLTK as its own wait would. A flood of
  // messages then never holds the loop: between batches it runs due timers and posted
  // work and looks at the signal pipe, so a SIGTERM is taken within one batch.
  void readbatch(Display* d) {
    if (takesignals()) return;
    for (int i = 0; i < eventbatch && XEventsQueued(d, QueuedAfterReading) > 0; ++i) {
      XEvent e;
      XNextEvent(d, &e);
      if (fl_send_system_handlers(&e)) continue;
      fl_handle(e);
    }
    firedue();
  }
  static constexpr int eventbatch = 64;

  // Sleeps until the X connection or the signal pipe has something (> 0) or the timeout
  // passes; watched files that became ready meanwhile run their work first. An epoll set
  // registered once is cheaper to sleep in than ppoll, which polls and registers both files
  // again on every call (5 to 10 microseconds a wake-up on a virtual machine, 30 times a
  // second); ppoll stands in where the kernel lacks epoll_pwait2.
  int waitforinput(Display* d, const timespec* timeout) {
    const int x = d ? ConnectionNumber(d) : -1, sig = signalpipe(0);
    int ready[16], nready = 0, input = 0;
    if (epollfd_ == -1) epollfd_ = makeepoll({x, sig});
    if (epollfd_ >= 0) {
      epoll_event ev[16];
      const int n = epoll_pwait2(epollfd_, ev, 16, timeout, nullptr);
      if (n >= 0 || errno != ENOSYS) {
        for (int i = 0; i < n; ++i) {
          if (ev[i].data.fd == x || ev[i].data.fd == sig) ++input;
          else ready[nready++] = ev[i].data.fd;
        }
        runwatches(ready, nready);
        return n < 0 ? n : input;
      }
      close(epollfd_);
      epollfd_ = -2;
    }
    pollfd fds[18];
    nfds_t n = 0;
    for (int fd : {x, sig})
      if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    const nfds_t own = n;
    for (const auto& [fd, w] : watches_) {
      if (n == std::size(fds)) break;
      fds[n++] = {fd, short((w.read ? POLLIN : 0) | (w.write ? POLLOUT : 0)), 0};
    }
    const int r = ppoll(fds, n, timeout, nullptr);
    if (r <= 0) return r;
    for (nfds_t i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (i < own) ++input;
      else if (nready < int(std::size(ready))) ready[nready++] = fds[i].fd;
    }
    runwatches(ready, nready);
    return input;
  }
  // The lean wait's epoll set, made once: the X connection and the signal pipe live as long
  // as the process; watched files come and go with their watches. -2 when it cannot be had.
  int makeepoll(std::initializer_list<int> fds) const {
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) return -2;
    for (int fd : fds) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      if (fd >= 0 && epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev) != 0) {
        close(ep);
        return -2;
      }
    }
    for (const auto& [fd, w] : watches_) {
      epoll_event ev{};
      ev.events = (w.read ? EPOLLIN : 0u) | (w.write ? EPOLLOUT : 0u);
      ev.data.fd = fd;
      epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    }
    return ep;
  }

  void runwatches(const int* fds, int n) {
    for (int i = 0; i < n; ++i) runwatch(fds[i]);
  }
  // The work may end its own watch or others: it runs from a copy, and only while watched.
  void runwatch(int fd) {
    auto it = watches_.find(fd);
    if (it == watches_.end()) return;
    std::shared_ptr<std::function<void()>> proc = it->second.proc;
    (*proc)();
  }

  // The latest time that leaves every timer within its slack.
  std::int64_t nextwake() const {
    std::int64_t wake = never;
    for (const auto& [id, t] : timers_) wake = std::min(wake, t->due + t->slack);
    return wake;
  }

  // Runs every timer that is due, earliest first, each once; a late timer skips the
  // periods it missed instead of firing for each.
  void firedue() {
    const std::int64_t now = monotonicns();
    ++firing_;
    for (;;) {
      entry* e = nullptr;
      for (const auto& [id, t] : timers_)
        if (t->due <= now && (!e || t->due < e->due)) e = t.get();
      if (!e) break;
      e->due += e->period;
      if (e->due <= now) e->due = now + e->period;
      ++e->running;
      e->proc();
      --e->running;
    }
    if (--firing_ == 0) graveyard_.clear();
  }

  // The FLTK timeout that stands for our timers while FLTK waits: armed for the next
  // due one. Left armed for a time that has passed it fires at FLTK's next wait, which
  // does no harm.
  void armpump() {
    if (!xdisplay()) return;
    std::int64_t due = nextwake();
    if (due >= pumpat_) return;
    Fl::remove_timeout(pump, this);
    pumpat_ = due;
    if (due != never) Fl::add_timeout(double(std::max<std::int64_t>(0, due - monotonicns())) / 1e9, pump, this);
  }
  static void pump(void* self) {
    auto* loop = static_cast<tfltkloop*>(self);
    loop->pumpat_ = never;
    loop->firedue();
    loop->armpump();
  }

  void runchecks() {
    // A check may remove others (a window that goes): each runs only while still registered.
    // The usual one or two are copied on the stack: a turn allocates nothing.
    tcheck few[4];
    std::vector<tcheck> many;
    const tcheck* now = few;
    const std::size_t n = checks_.size();
    if (n <= std::size(few)) {
      std::copy(checks_.begin(), checks_.end(), few);
    } else {
      many = checks_;
      now = many.data();
    }
    for (std::size_t i = 0; i < n; ++i)
      if (std::find(checks_.begin(), checks_.end(), now[i]) != checks_.end()) now[i].first(now[i].second);
  }

  // SIGTERM, SIGINT and SIGHUP end the loop like a quit, so the settings are saved on the way out.
  static int& signalpipe(int end) {
    static int fds[2] = {-1, -1};
    return fds[end];
  }
  static void onsignal(int sig) {
    const char c = sig == SIGCHLD ? childended : sig == SIGUSR1 ? showrequest : stop;
    [[maybe_unused]] ssize_t n = write(signalpipe(1), &c, 1);
  }
  // What the signal pipe holds: finished children are reaped, a stop ends the loop.
  // True when it held anything.
  bool takesignals() {
    char buf[64];
    bool any = false, stopped = false, children = false, show = false;
    for (ssize_t n; (n = read(signalpipe(0), buf, sizeof buf)) > 0;) {
      any = true;
      for (ssize_t i = 0; i < n; ++i) (buf[i] == childended ? children : buf[i] == showrequest ? show : stopped) = true;
    }
    if (children) reapchildren();
    // However many requests came, the program shows once.
    if (show && showhandler() && !stopped) post(showhandler());
    if (stopped) terminate();
    return any;
  }
  static constexpr char stop = 's', childended = 'c', showrequest = 'u';

 public:
  static std::function<void()>& showhandler() {
    static std::function<void()> handler;
    return handler;
  }

 private:

  // Work posted or the loop ended from inside FLTK's wait: a due timeout makes the wait
  // return, so the loop sees it at once. Outside FLTK's wait the loop looks before it sleeps.
  void wake() {
    if (!fltkwaiting_ || wakepending_ || !xdisplay()) return;
    wakepending_ = true;
    Fl::add_timeout(0.0, [](void* self) { static_cast<tfltkloop*>(self)->wakepending_ = false; }, this);
  }

  void runposted() {
    while (!posted_.empty()) {
      auto work = std::move(posted_.front());
      posted_.pop_front();
      work();
    }
  }

  bool terminated_ = false;
  int lastid_ = 0;
  int firing_ = 0;
  int fltkwaiting_ = 0;
  bool wakepending_ = false;
  bool checkinstalled_ = false;
  std::int64_t pumpat_ = never;
  unsigned long flushed_ = 0;  // the X request serial at the lean turn's last flush
  int epollfd_ = -1;           // -1 until the first lean wait makes it
  struct twatch {
    bool read = false, write = false;
    std::shared_ptr<std::function<void()>> proc;
  };
  std::map<int, twatch> watches_;
  std::map<int, std::unique_ptr<entry>> timers_;
  std::vector<std::unique_ptr<entry>> graveyard_;
  std::deque<std::function<void()>> posted_;
  std::vector<tcheck> checks_;
  std::map<tcheck, int> timeouts_;
};

teventloop* installed = nullptr;
}  // namespace

static tfltkloop& realloop() {
  static tfltkloop real;
  return real;
}

teventloop& eventloop() { return installed ? *installed : realloop(); }

void catchstopsignals() { realloop().catchstopsignals(); }

void onshowrequest(std::function<void()> handler) { tfltkloop::showhandler() = std::move(handler); }

teventloop* seteventloop(teventloop* loop) { return std::exchange(installed, loop); }

void addloopcheck(tloopcallback fn, void* arg) { realloop().addcheck(fn, arg); }
void removeloopcheck(tloopcallback fn, void* arg) { realloop().removecheck(fn, arg); }
void addlooptimeout(double seconds, tloopcallback fn, void* arg) { realloop().addtimeout(seconds, fn, arg); }
void removelooptimeout(tloopcallback fn, void* arg) { realloop().removetimeout(fn, arg); }
void restartloop() { realloop().restart(); }
