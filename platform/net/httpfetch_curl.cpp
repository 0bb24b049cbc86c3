// libcurl's multi interface driven by the program's loop: curl names the
// sockets to watch and the time of its next timeout, the loop calls it back
// when a socket is ready or the time has come. No thread of curl's own: name
// lookups would start one (the threaded resolver) only for names that are not
// addresses, and end with the transfer. libcurl, and the TLS, Kerberos, LDAP
// and SSH libraries it brings, are opened on the first fetch: only a strip of
// another machine's figures uses them.
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/os/httpfetch.h"
#include "platform/os/sharedlibrary.h"
#include "platform/ui/eventloop.h"

namespace {

// The pointer types come from curl's own header, so calls stay type-checked although the library
// is opened at run time. Check ok before calling through them.
struct tcurl {
  bool ok = false;
  std::string error;  // why not, when not ok
  decltype(&curl_global_init) globalinit;
  decltype(&curl_easy_init) easyinit;
  decltype(&curl_easy_setopt) easysetopt;
  decltype(&curl_easy_getinfo) easygetinfo;
  decltype(&curl_easy_perform) easyperform;
  decltype(&curl_easy_cleanup) easycleanup;
  decltype(&curl_easy_strerror) easystrerror;
  decltype(&curl_multi_init) multiinit;
  decltype(&curl_multi_setopt) multisetopt;
  decltype(&curl_multi_add_handle) multiaddhandle;
  decltype(&curl_multi_remove_handle) multiremovehandle;
  decltype(&curl_multi_socket_action) multisocketaction;
  decltype(&curl_multi_info_read) multiinforead;
  decltype(&curl_multi_cleanup) multicleanup;
};

const tcurl& curl() {
  static const tcurl c = [] {
    // Static because the pointers taken from the library are used for the rest of the program. The
    // outcome is kept too: after a failure, later calls report the same error without trying
    // again.
    static tsharedlibrary lib("libcurl.so.4");
    tcurl l{};
    // The chain stops at the first name that cannot be taken; the pointers after it stay null.
    l.ok = lib.take("curl_global_init", l.globalinit) && lib.take("curl_easy_init", l.easyinit) &&
           lib.take("curl_easy_setopt", l.easysetopt) && lib.take("curl_easy_getinfo", l.easygetinfo) &&
           lib.take("curl_easy_perform", l.easyperform) && lib.take("curl_easy_cleanup", l.easycleanup) &&
           lib.take("curl_easy_strerror", l.easystrerror) && lib.take("curl_multi_init", l.multiinit) &&
           lib.take("curl_multi_setopt", l.multisetopt) && lib.take("curl_multi_add_handle", l.multiaddhandle) &&
           lib.take("curl_multi_remove_handle", l.multiremovehandle) &&
           lib.take("curl_multi_socket_action", l.multisocketaction) &&
           lib.take("curl_multi_info_read", l.multiinforead) && lib.take("curl_multi_cleanup", l.multicleanup);
    l.error = lib.error();
    if (l.ok && l.globalinit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      l.ok = false;
      l.error = "libcurl does not start (curl_global_init failed)";
    }
    return l;
  }();
  return c;
}

struct tbody {
  std::string data;
  std::size_t limit = 0;
  bool toobig = false;
};

// Curl calls this for each piece of the body. With compression accepted the pieces arrive
// unpacked, so this check bounds the unpacked size, which the announced length does not tell. A
// body of exactly limit bytes still passes.
std::size_t takebody(char* p, std::size_t size, std::size_t n, void* user) {
  auto* b = static_cast<tbody*>(user);
  const std::size_t got = size * n;
  if (b->data.size() + got > b->limit) {
    b->toobig = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  b->data.append(p, got);
  return got;
}

// The easy handle's options shared by both kinds of fetch.
void setup(CURL* e, const std::string& url, const thttplimits& limits, tbody& body, char* errbuf) {
  // Curl keeps the addresses of body and errbuf, so both must stay in place until the easy handle
  // is cleaned up. The url is copied and may go at once.
  const tcurl& c = curl();
  c.easysetopt(e, CURLOPT_URL, url.c_str());
  c.easysetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its timeouts, which would affect the whole program.
  c.easysetopt(e, CURLOPT_NOSIGNAL, 1L);
  // The option call is variadic and converts nothing, so each number must be cast to the exact
  // type curl reads.
  c.easysetopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectms));
  c.easysetopt(e, CURLOPT_TIMEOUT_MS, long(limits.totalms));
  c.easysetopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxbytes));
  c.easysetopt(e, CURLOPT_WRITEFUNCTION, takebody);
  c.easysetopt(e, CURLOPT_WRITEDATA, &body);
  c.easysetopt(e, CURLOPT_ERRORBUFFER, errbuf);
  c.easysetopt(e, CURLOPT_USERAGENT, "quellix");
  // Exporters answer gzip when asked; the text is ten times smaller on the wire.
  c.easysetopt(e, CURLOPT_ACCEPT_ENCODING, "");
  body.limit = limits.maxbytes;
  // Curl may leave the buffer untouched on failure, and finish takes a non-empty first byte as a
  // message.
  errbuf[0] = '\0';
}

thttpresult finish(CURL* e, CURLcode code, tbody& body, const char* errbuf, const thttplimits& limits) {
  const tcurl& c = curl();
  thttpresult r;
  // Read before the checks because the timeout message depends on it: a status of 0 means that no
  // answer came.
  c.easygetinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
  // Tested first because a stop by takebody arrives as a write error, whose general text would
  // hide the real reason.
  if (body.toobig || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the response is larger than " + std::to_string(limits.maxbytes >> 20) + " MB";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = std::string("timed out") + (r.status ? "" : " (no answer)") + " after " +
              std::to_string(limits.totalms) + " ms";
    // Leaving out the first letter matches both "Connection" and "connect".
    if (errbuf[0] && std::string(errbuf).find("onnect") != std::string::npos)
      r.error = "no connection within " + std::to_string(limits.connectms) + " ms";
  } else if (code != CURLE_OK) {
    r.error = errbuf[0] ? errbuf : c.easystrerror(code);
  } else if (r.status != 200) {
    // Redirects are not followed, since setup does not ask for it, so a 301 ends here too. The
    // body is passed on only with status 200.
    r.error = "HTTP status " + std::to_string(r.status);
  } else {
    r.ok = true;
    r.body = std::move(body.data);
  }
  return r;
}

// Runs one transfer at a time; a non-null easy_ marks it as busy. Curl says what it waits for
// through onsocket and ontimer, the loop answers through act, and act delivers the result. The
// multi handle outlives single transfers, so curl can reuse connections.
class tcurlfetch : public thttpfetch {
 public:
  explicit tcurlfetch(const thttplimits& limits) : limits_(limits) {
    // multi_ stays null, which is what get tests.
    if (!c_.ok) return;  // every get fails
    multi_ = c_.multiinit();
    c_.multisetopt(multi_, CURLMOPT_SOCKETFUNCTION, onsocket);
    c_.multisetopt(multi_, CURLMOPT_SOCKETDATA, this);
    c_.multisetopt(multi_, CURLMOPT_TIMERFUNCTION, ontimer);
    c_.multisetopt(multi_, CURLMOPT_TIMERDATA, this);
  }
  // The flag goes down first, so callbacks still queued in the loop return without touching the
  // object. The easy handle must leave the multi handle before either is cleaned up. An unfinished
  // transfer ends without calling done.
  ~tcurlfetch() override {
    *alive_ = false;
    stoptimer();
    if (easy_) {
      c_.multiremovehandle(multi_, easy_);
      c_.easycleanup(easy_);
    }
    // Walked after the removal above, since that can call onsocket and change the map.
    for (auto& [fd, what] : sockets_) eventloop().unwatchfd(fd);
    if (multi_) c_.multicleanup(multi_);
  }

  bool get(const std::string& url, tdone done) override {
    // False means that done will not be called for this request.
    if (easy_ || !multi_) return false;
    easy_ = c_.easyinit();
    if (!easy_) return false;
    body_ = tbody();
    setup(easy_, url, limits_, body_, errbuf_);
    done_ = std::move(done);
    // Adding the handle makes curl request a timeout through ontimer, and that starts the transfer
    // once the loop runs.
    if (c_.multiaddhandle(multi_, easy_) != CURLM_OK) {
      c_.easycleanup(easy_);
      easy_ = nullptr;
      return false;
    }
    return true;
  }
  bool busy() const override { return easy_ != nullptr; }

 private:
  static int onsocket(CURL*, curl_socket_t fd, int what, void* self, void*) {
    auto* f = static_cast<tcurlfetch*>(self);
    if (what == CURL_POLL_REMOVE) {
      f->sockets_.erase(fd);
      eventloop().unwatchfd(fd);
      return 0;
    }
    // Curl calls again when its interest in the same socket changes, so this may replace an
    // earlier entry. CURL_POLL_INOUT has both bits set and asks for both directions.
    f->sockets_[fd] = what;
    // The callback holds its own share of the flag, so it can still read it after the object is
    // gone.
    std::shared_ptr<bool> alive = f->alive_;
    eventloop().watchfd(fd, what & CURL_POLL_IN, what & CURL_POLL_OUT, [f, fd, alive] {
      if (*alive) f->act(fd);
    });
    return 0;
  }

  static int ontimer(CURLM*, long ms, void* self) {
    auto* f = static_cast<tcurlfetch*>(self);
    // Curl has one timeout per multi handle: each call replaces the last, and a negative ms only
    // cancels.
    f->stoptimer();
    if (ms < 0) return 0;
    std::shared_ptr<bool> alive = f->alive_;
    auto fire = [f, alive] {
      if (!*alive) return;
      // Cleared before act, because curl may set a new timer in there that must survive.
      f->stoptimer();
      f->act(CURL_SOCKET_TIMEOUT);
    };
    // Curl may not be called back from inside its own call: even "now" goes through the loop.
    if (ms == 0) {
      f->timerposted_ = true;
      eventloop().post([f, alive] {
        // A posted call cannot be withdrawn here, so stoptimer lowers timerposted_ and the call
        // then does nothing.
        if (!*alive || !f->timerposted_) return;
        f->timerposted_ = false;
        f->act(CURL_SOCKET_TIMEOUT);
      });
    } else {
      // Longer waits are cut to a minute: 90000 ms fires after 60000. The cut also keeps the value
      // within int.
      f->timer_ = eventloop().settimer(int(ms > 60000 ? 60000 : ms), fire);
    }
    return 0;
  }

  void stoptimer() {
    timerposted_ = false;
    if (timer_) eventloop().killtimer(timer_);
    timer_ = 0;
  }

  void act(curl_socket_t fd) {
    int running = 0;
    // With 0 for the events, curl finds out for itself what the socket is ready for.
    c_.multisocketaction(multi_, fd, 0, &running);
    int left = 0;
    while (CURLMsg* m = c_.multiinforead(multi_, &left)) {
      if (m->msg != CURLMSG_DONE || m->easy_handle != easy_) continue;
      // The message is read before the handle is removed, since removal makes it invalid.
      thttpresult r = finish(easy_, m->data.result, body_, errbuf_, limits_);
      c_.multiremovehandle(multi_, easy_);
      c_.easycleanup(easy_);
      easy_ = nullptr;
      body_ = tbody();
      // The handler is moved out and easy_ is already null, so get can be called from inside it
      // and store a new done_ without destroying the one that is running.
      tdone done = std::move(done_);
      done_ = nullptr;
      // The handler may start the next request, or end this fetch.
      std::shared_ptr<bool> alive = alive_;
      if (done) done(r);
      // If the handler destroyed this object, no member may be touched any more; only the local
      // share of the flag is still readable.
      if (!*alive) return;
      break;
    }
  }

  const tcurl& c_ = curl();
  thttplimits limits_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  tbody body_;
  char errbuf_[CURL_ERROR_SIZE] = {};
  tdone done_;
  int timer_ = 0;
  bool timerposted_ = false;
  std::map<curl_socket_t, int> sockets_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<thttpfetch> makehttpfetch(const thttplimits& limits) { return std::make_unique<tcurlfetch>(limits); }

// The first call opens the library. why is overwritten on success as well.
bool canfetch(std::string& why) {
  why = curl().error;
  return curl().ok;
}

// Blocks the caller until the transfer ends, without the event loop, for at most about totalms.
thttpresult fetchnow(const std::string& url, const thttplimits& limits) {
  const tcurl& c = curl();
  if (!c.ok) return {false, 0, {}, c.error};
  CURL* e = c.easyinit();
  if (!e) return {false, 0, {}, "cannot start a transfer"};
  tbody body;
  char errbuf[CURL_ERROR_SIZE];
  setup(e, url, limits, body, errbuf);
  CURLcode code = c.easyperform(e);
  // finish must run before the clean-up because it still asks the handle for the status; it copies
  // any error text out of the local buffer.
  thttpresult r = finish(e, code, body, errbuf, limits);
  c.easycleanup(e);
  return r;
}
