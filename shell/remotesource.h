// The strip's statistics from another machine's node exporter: fetched at most
// twice a second from the loop, one request at a time, the figures unknown
// from a failed read until a good one. The first failure of an outage and the
// first good read after it write one log line each; retries back off from half
// a second to ten.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/httpfetch.h"
#include "platform/os/remotesystem.h"
#include "util/sourceurl.h"

class tremotesource {
 public:
  static constexpr int periodms = 500;
  static constexpr int maxbackoffms = 10'000;

  // fetch: nullptr for the real one.
  tremotesource(tsourceurl source, std::unique_ptr<thttpfetch> fetch = nullptr);
  ~tremotesource();
  tremotesource(const tremotesource&) = delete;
  tremotesource& operator=(const tremotesource&) = delete;

  // Installs the remote figures as the system's and starts reading.
  void start();
  const tsourceurl& source() const { return source_; }
  tremotesystem& system() { return system_; }
  // The exporter could not be read the last time (or not yet once).
  bool unreachable() const { return lost_ || !system_.known(); }
  // Why the last read failed; empty after a good one.
  const std::string& reason() const { return reason_; }
  // The wait before the next attempt after a failure, in milliseconds.
  int backoffms() const { return backoffms_; }
  int requests() const { return requests_; }

 private:
  void tick();
  void done(thttpresult& r);
  void fail(const std::string& why);

  tsourceurl source_;
  std::unique_ptr<thttpfetch> fetch_;
  tremotesystem system_;
  tsysteminfo* before_ = nullptr;
  bool started_ = false;
  int timer_ = 0;
  bool lost_ = false;
  std::string reason_;
  int backoffms_ = 0;
  std::uint64_t nextat_ = 0;  // loop milliseconds before which no request starts
  std::uint64_t startedat_ = 0;
  int requests_ = 0;
};

// The source of this strip, nullptr when it watches this machine.
tremotesource* remotesource();
void setremotesource(tremotesource* source);
