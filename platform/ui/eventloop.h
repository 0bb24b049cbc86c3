// The one user-interface loop: timers, posted work, and running until told to stop.
// The real loop is FLTK's; tests install a manual one (platform/fake/).
#pragma once
#include <cstdint>
#include <functional>

class teventloop {
 public:
  using ttimerproc = std::function<void()>;
  virtual ~teventloop() = default;

  // Runs until terminate().
  virtual void run() = 0;
  // Runs what is waiting (posted work, due timers, window events), then returns.
  virtual void processmessages() = 0;
  // Waits for something to happen (a timer, a window event, posted work) and runs it;
  // modal loops turn on this.
  virtual void waitmessages() { processmessages(); }
  virtual void terminate() = 0;
  virtual bool terminated() const = 0;

  // A repeating timer; returns an id that stays valid until killtimer.
  virtual int settimer(int intervalms, ttimerproc proc) = 0;
  virtual void killtimer(int id) = 0;
  // Queues work to run from the loop, in order.
  virtual void post(std::function<void()> work) = 0;
  // Monotonic milliseconds.
  virtual std::uint64_t nowms() const = 0;

  // Runs proc from the loop whenever fd is readable (read) or writable (write);
  // another call for the same fd replaces its watch. False where this loop
  // cannot watch files (then nothing is watched).
  virtual bool watchfd(int, bool /*read*/, bool /*write*/, std::function<void()>) { return false; }
  virtual void unwatchfd(int) {}
};

teventloop& eventloop();
// Installs a loop (not owned); nullptr goes back to the real one. Returns the
// loop installed before (nullptr for the real one), to be put back.
teventloop* seteventloop(teventloop* loop);

// From now on SIGTERM, SIGINT and SIGHUP end the program's loop like a quit,
// so the settings are saved; a signal that comes before the loop runs ends it
// as soon as it starts. The loop catches them itself when it runs. The loop
// also reaps the children startprocess started when they end (SIGCHLD).
void catchstopsignals();
// What a request to show the program (SIGUSR1, sent by a second copy started while this one
// runs) does; it runs from the loop. Caught from catchstopsignals on.
void onshowrequest(std::function<void()> handler);
