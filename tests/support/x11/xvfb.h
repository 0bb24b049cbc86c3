// An X server of a test's own (Xvfb). It picks a free display itself and
// reports it (-displayfd), so test programs that start servers at the same
// moment never race for a number.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class txvfb {
 public:
  // extra: more server arguments, such as {"-extension", "MIT-SHM"}.
  explicit txvfb(const std::string& screen = "1024x768x24", const std::vector<std::string>& extra = {});
  ~txvfb() { stop(); }
  txvfb(const txvfb&) = delete;
  txvfb& operator=(const txvfb&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }
  // Ends the server the polite way.
  void stop();
  // Ends it at once, as a server that crashes or a machine that goes away.
  void kill();

 private:
  pid_t pid_ = 0;
  std::string display_;
};
