/*
 * Holds at most one request, in done_: get refuses a second, and answer ends the first, called by
 * the test or from the loop.
 */
#include "platform/fake/fakehttpfetch.h"

#include <memory>
#include <utility>

#include "platform/ui/eventloop.h"

bool tfakehttpfetch::get(const std::string& url, tdone done) {
  if (done_) return false;
  done_ = std::move(done);
  requested_->push_back(url);
  if (reply) {
    // The posted call may outlive this object, so it checks a shared flag that the destructor
    // clears.
    std::shared_ptr<bool> alive = alive_;
    eventloop().post([this, alive, url] {
      if (*alive) answer(reply(url));
    });
  }
  return true;
}

bool tfakehttpfetch::answer(thttpresult r) {
  if (!done_) return false;
  // Emptied before the call, so the callback can start another get.
  tdone done = std::move(done_);
  done_ = nullptr;
  done(r);
  return true;
}

thttpresult tfakehttpfetch::ok(std::string body) {
  thttpresult r;
  r.ok = true;
  r.status = 200;
  r.body = std::move(body);
  return r;
}

thttpresult tfakehttpfetch::failed(std::string error) {
  thttpresult r;
  r.error = std::move(error);
  return r;
}
