// The real event loop: FLTK's, with our timers on Fl::add_timeout.
#include <FL/Fl.H>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "platform/ui/eventloop.h"
#include "platform/x11/xdisplay.h"

namespace {
class tfltkloop : public teventloop {
 public:
  void run() override {
    xdisplay();
    catchstopsignals();
    while (!terminated_) {
      runposted();
      if (terminated_) break;
      Fl::wait(1e20);
    }
  }

  void processmessages() override {
    runposted();
    if (xdisplay()) Fl::check();
    runposted();
  }

  // Sleeps in FLTK until a window event, a timer or posted work wakes it.
  void waitmessages() override {
    runposted();
    if (terminated_ || !posted_.empty()) return;
    if (xdisplay()) {
      Fl::wait(1e20);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    runposted();
  }

  void terminate() override {
    terminated_ = true;
    wake();
  }
  bool terminated() const override { return terminated_; }

  int settimer(int intervalms, ttimerproc proc) override {
    int id = ++lastid_;
    auto t = std::make_unique<entry>();
    t->loop = this;
    t->id = id;
    t->seconds = intervalms / 1000.0;
    t->proc = std::move(proc);
    Fl::add_timeout(t->seconds, fire, t.get());
    timers_[id] = std::move(t);
    return id;
  }

  void killtimer(int id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    Fl::remove_timeout(fire, it->second.get());
    if (it->second->running) {
      // Killed from inside its own tick: free it once the tick returns.
      it->second->dead = true;
      graveyard_.push_back(std::move(it->second));
    }
    timers_.erase(it);
  }

  void post(std::function<void()> work) override {
    posted_.push_back(std::move(work));
    wake();
  }

  std::uint64_t nowms() const override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
  }

 private:
  struct entry {
    tfltkloop* loop;
    int id;
    double seconds;
    ttimerproc proc;
    bool running = false;
    bool dead = false;
  };

  static void fire(void* p) {
    auto* e = static_cast<entry*>(p);
    // Re-arm first: repeat_timeout keeps the period free of drift.
    Fl::repeat_timeout(e->seconds, fire, e);
    e->running = true;
    e->proc();
    e->running = false;
    if (e->dead) e->loop->graveyard_.clear();
  }

  // SIGTERM, SIGINT and SIGHUP end the loop like a quit, so the settings are saved on the way out.
  static int& signalpipe(int end) {
    static int fds[2] = {-1, -1};
    return fds[end];
  }
  static void onsignal(int) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(signalpipe(1), &c, 1);
  }

 public:
  void catchstopsignals() {
    if (signalpipe(0) >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalpipe(0) = fds[0];
    signalpipe(1) = fds[1];
    Fl::add_fd(fds[0], FL_READ, [](int fd, void* self) {
      char buf[16];
      while (read(fd, buf, sizeof buf) > 0) {
      }
      static_cast<tfltkloop*>(self)->terminate();
    }, this);
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  }

 private:

  // A due timeout makes Fl::wait return, so the loop sees the new work at once.
  static void wake() {
    if (xdisplay()) Fl::add_timeout(0.0, [](void*) {}, nullptr);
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
  std::map<int, std::unique_ptr<entry>> timers_;
  std::deque<std::unique_ptr<entry>> graveyard_;
  std::deque<std::function<void()>> posted_;
};

teventloop* installed = nullptr;
}  // namespace

static tfltkloop& realloop() {
  static tfltkloop real;
  return real;
}

teventloop& eventloop() { return installed ? *installed : realloop(); }

void catchstopsignals() { realloop().catchstopsignals(); }

teventloop* seteventloop(teventloop* loop) { return std::exchange(installed, loop); }
