// A sound device that records what it was asked to play; installed while it lives.
#pragma once
#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/fake/installed.h"

class tfakesounddevice : public tsounddevice {
 public:
  tfakesounddevice() = default;
  tfakesounddevice(const tfakesounddevice&) = delete;
  tfakesounddevice& operator=(const tfakesounddevice&) = delete;

  bool beep() override;
  bool playwave(const std::string& filename) override;

  // One entry per call: "beep" or "play " + file name.
  std::vector<std::string> log;
  // Files whose play call fails (as an unreadable wave would).
  std::vector<std::string> failing;
  // False makes the device behave as if there were no output.
  bool hasoutput = true;

 private:
  tinstalled<tsounddevice, setsounddevice> installed_{this};
};
