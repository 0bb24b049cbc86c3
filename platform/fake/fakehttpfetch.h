// A fetch whose answers the test gives: each request waits until the test
// answers it (answer), or is answered at once from the loop by reply when set.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/httpfetch.h"

class tfakehttpfetch : public thttpfetch {
 public:
  // What every request gets, from the loop, when set; a request waits otherwise.
  std::function<thttpresult(const std::string& url)> reply;

  bool get(const std::string& url, tdone done) override;
  bool busy() const override { return static_cast<bool>(done_); }
  // Ends the waiting request with r; false when none waits.
  bool answer(thttpresult r);
  // The URLs asked for, in order.
  const std::vector<std::string>& requested() const { return *requested_; }
  // The log stays readable after the fetch went to its owner and was destroyed.
  std::shared_ptr<std::vector<std::string>> requestlog() const { return requested_; }

  static thttpresult ok(std::string body);
  static thttpresult failed(std::string error);

 private:
  tdone done_;
  std::shared_ptr<std::vector<std::string>> requested_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~tfakehttpfetch() override { *alive_ = false; }
};
