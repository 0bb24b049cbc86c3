/*
 * Logs each call before working out its result, so failed beeps and plays are recorded too.
 */
#include "platform/fake/fakesound.h"

#include <algorithm>

bool tfakesounddevice::beep() {
  log.push_back("beep");
  return hasoutput;
}

bool tfakesounddevice::playwave(const std::string& filename) {
  log.push_back("play " + filename);
  return hasoutput && std::find(failing.begin(), failing.end(), filename) == failing.end();
}
