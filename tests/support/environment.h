// Sets (or, with nullptr, clears) an environment variable for one scope and
// puts back what was there.
#pragma once
#include <cstdlib>
#include <string>

#include "platform/os/process.h"

class tenvironment {
 public:
  tenvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenvironmentvariable(name, value);
    else
      unsetenvironmentvariable(name);
  }
  ~tenvironment() {
    if (had_)
      setenvironmentvariable(name_, old_);
    else
      unsetenvironmentvariable(name_);
  }
  tenvironment(const tenvironment&) = delete;
  tenvironment& operator=(const tenvironment&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};
