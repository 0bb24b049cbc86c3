// The system beep and synchronous wave playback (the multimedia calls the
// panel events use). Calls go to the current sound device, which tests replace.
#pragma once
#include <string>

class tsounddevice {
 public:
  virtual ~tsounddevice() = default;
  // The default beep. False when there is nothing to beep on.
  virtual bool beep() = 0;
  // Plays a wave file to its end before returning. False at once when a sound
  // is already playing, when the file cannot be read or decoded, or when no
  // output device opens.
  virtual bool playwave(const std::string& filename) = 0;
};

// The current device: the system's unless a test installed another.
tsounddevice& sounddevice();
// nullptr puts the system's device back. The caller keeps ownership; the one
// installed before (nullptr for the system's) is returned, to be put back.
tsounddevice* setsounddevice(tsounddevice* device);

// The system's device on a named ALSA output ("default" for the user's choice).
tsounddevice* newsystemsounddevice(const std::string& alsadevice = "default");

// Flags of sndplaysound; only synchronous play is supported.
constexpr unsigned SND_SYNC = 0x0000;
constexpr unsigned SND_NOSTOP = 0x0010;

// MessageBeep: the beep of the current device (every type sounds the same).
bool messagebeep(unsigned type);
// sndPlaySound with SND_SYNC | SND_NOSTOP: plays the file to its end.
bool sndplaysound(const std::string& filename, unsigned flags);
