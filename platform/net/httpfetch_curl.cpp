// libcurl's multi interface driven by the program's loop: curl names the
// sockets to watch and the time of its next timeout, the loop calls it back
// when a socket is ready or the time has come. No thread of curl's own: name
// lookups would start one (the threaded resolver) only for names that are not
// addresses, and end with the transfer.
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/os/httpfetch.h"
#include "platform/ui/eventloop.h"

namespace {

void globalinit() {
  static bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

struct tbody {
  std::string data;
  std::size_t limit = 0;
  bool toobig = false;
};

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
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectms));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(limits.totalms));
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxbytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, takebody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "quellix");
  // Exporters answer gzip when asked; the text is ten times smaller on the wire.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  body.limit = limits.maxbytes;
  errbuf[0] = '\0';
}

thttpresult finish(CURL* e, CURLcode code, tbody& body, const char* errbuf, const thttplimits& limits) {
  thttpresult r;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
  if (body.toobig || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the response is larger than " + std::to_string(limits.maxbytes >> 20) + " MB";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = std::string("timed out") + (r.status ? "" : " (no answer)") + " after " +
              std::to_string(limits.totalms) + " ms";
    if (errbuf[0] && std::string(errbuf).find("onnect") != std::string::npos)
      r.error = "no connection within " + std::to_string(limits.connectms) + " ms";
  } else if (code != CURLE_OK) {
    r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
  } else if (r.status != 200) {
    r.error = "HTTP status " + std::to_string(r.status);
  } else {
    r.ok = true;
    r.body = std::move(body.data);
  }
  return r;
}

class tcurlfetch : public thttpfetch {
 public:
  explicit tcurlfetch(const thttplimits& limits) : limits_(limits) {
    globalinit();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, onsocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, ontimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  }
  ~tcurlfetch() override {
    *alive_ = false;
    stoptimer();
    if (easy_) {
      curl_multi_remove_handle(multi_, easy_);
      curl_easy_cleanup(easy_);
    }
    for (auto& [fd, what] : sockets_) eventloop().unwatchfd(fd);
    curl_multi_cleanup(multi_);
  }

  bool get(const std::string& url, tdone done) override {
    if (easy_) return false;
    easy_ = curl_easy_init();
    if (!easy_) return false;
    body_ = tbody();
    setup(easy_, url, limits_, body_, errbuf_);
    done_ = std::move(done);
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
      curl_easy_cleanup(easy_);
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
    f->sockets_[fd] = what;
    std::shared_ptr<bool> alive = f->alive_;
    eventloop().watchfd(fd, what & CURL_POLL_IN, what & CURL_POLL_OUT, [f, fd, alive] {
      if (*alive) f->act(fd);
    });
    return 0;
  }

  static int ontimer(CURLM*, long ms, void* self) {
    auto* f = static_cast<tcurlfetch*>(self);
    f->stoptimer();
    if (ms < 0) return 0;
    std::shared_ptr<bool> alive = f->alive_;
    auto fire = [f, alive] {
      if (!*alive) return;
      f->stoptimer();
      f->act(CURL_SOCKET_TIMEOUT);
    };
    // Curl may not be called back from inside its own call: even "now" goes through the loop.
    if (ms == 0) {
      f->timerposted_ = true;
      eventloop().post([f, alive] {
        if (!*alive || !f->timerposted_) return;
        f->timerposted_ = false;
        f->act(CURL_SOCKET_TIMEOUT);
      });
    } else {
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
    curl_multi_socket_action(multi_, fd, 0, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE || m->easy_handle != easy_) continue;
      thttpresult r = finish(easy_, m->data.result, body_, errbuf_, limits_);
      curl_multi_remove_handle(multi_, easy_);
      curl_easy_cleanup(easy_);
      easy_ = nullptr;
      body_ = tbody();
      tdone done = std::move(done_);
      done_ = nullptr;
      // The handler may start the next request, or end this fetch.
      std::shared_ptr<bool> alive = alive_;
      if (done) done(r);
      if (!*alive) return;
      break;
    }
  }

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

thttpresult fetchnow(const std::string& url, const thttplimits& limits) {
  globalinit();
  CURL* e = curl_easy_init();
  if (!e) return {false, 0, {}, "cannot start a transfer"};
  tbody body;
  char errbuf[CURL_ERROR_SIZE];
  setup(e, url, limits, body, errbuf);
  CURLcode code = curl_easy_perform(e);
  thttpresult r = finish(e, code, body, errbuf, limits);
  curl_easy_cleanup(e);
  return r;
}
