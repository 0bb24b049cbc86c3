// A GET of an http:// or https:// URL that never blocks the program: the
// transfer runs in the program's one loop (its sockets watched there, its
// timeouts the loop's timers), one request at a time. A connect and a total
// timeout end a stalled transfer; a body above the size limit is refused.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct thttplimits {
  int connectms = 1000;
  int totalms = 1500;
  std::size_t maxbytes = std::size_t(4) << 20;
};

struct thttpresult {
  bool ok = false;     // a 200 response, whole, within the limits
  long status = 0;     // the HTTP status, 0 when none came
  std::string body;    // the response (only when ok)
  std::string error;   // why not, when not ok: "connection refused", "timed out after 1500 ms"...
};

class thttpfetch {
 public:
  using tdone = std::function<void(thttpresult&)>;
  virtual ~thttpfetch() = default;
  // Starts a GET; done runs once, from the loop, after get has returned.
  // False (nothing started) while a request runs.
  virtual bool get(const std::string& url, tdone done) = 0;
  virtual bool busy() const = 0;
};

// Whether fetches can be made here at all: libcurl is opened at the first
// fetch or ask. why: the loader's reason when not.
bool canfetch(std::string& why);
// The real one, on the program's loop; without libcurl every get fails.
std::unique_ptr<thttpfetch> makehttpfetch(const thttplimits& limits = {});
// One GET that waits for its end, for command-line tools that have no loop.
thttpresult fetchnow(const std::string& url, const thttplimits& limits = {});
