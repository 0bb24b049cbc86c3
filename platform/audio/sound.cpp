#include "platform/audio/sound.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/sharedlibrary.h"
#include "platform/x11/bell.h"

namespace {

// The sound libraries (and the codecs libsndfile brings along, a megabyte of
// memory in all) are loaded on the first sound, not at start: most sessions
// never play one.
struct taudiolibs {
  bool ok = false;
  decltype(&sf_open) open;
  decltype(&sf_close) close;
  decltype(&sf_readf_short) readf;
  decltype(&snd_lib_error_set_handler) seterrorhandler;
  decltype(&snd_pcm_open) pcmopen;
  decltype(&snd_pcm_close) pcmclose;
  decltype(&snd_pcm_nonblock) pcmnonblock;
  decltype(&snd_pcm_set_params) pcmsetparams;
  decltype(&snd_pcm_writei) pcmwritei;
  decltype(&snd_pcm_recover) pcmrecover;
  decltype(&snd_pcm_drain) pcmdrain;
};

const taudiolibs& audiolibs() {
  static const taudiolibs libs = [] {
    static tsharedlibrary sf("libsndfile.so.1");
    static tsharedlibrary alsa("libasound.so.2");
    taudiolibs l{};
    l.ok = sf.take("sf_open", l.open) && sf.take("sf_close", l.close) && sf.take("sf_readf_short", l.readf) &&
           alsa.take("snd_lib_error_set_handler", l.seterrorhandler) && alsa.take("snd_pcm_open", l.pcmopen) &&
           alsa.take("snd_pcm_close", l.pcmclose) && alsa.take("snd_pcm_nonblock", l.pcmnonblock) &&
           alsa.take("snd_pcm_set_params", l.pcmsetparams) && alsa.take("snd_pcm_writei", l.pcmwritei) &&
           alsa.take("snd_pcm_recover", l.pcmrecover) && alsa.take("snd_pcm_drain", l.pcmdrain);
    return l;
  }();
  return libs;
}

// ALSA prints its own diagnostics to stderr for every failed open; a missing
// device is an expected condition here and the result says so.
void quietalsa(const char*, int, const char*, int, const char*, ...) {}

class tsystemsounddevice : public tsounddevice {
 public:
  explicit tsystemsounddevice(std::string alsadevice) : alsadevice_(std::move(alsadevice)) {}

  bool beep() override { return displaybell(); }

  bool playwave(const std::string& filename) override {
    // Leave a sound in progress alone (a nested call from the same thread
    // cannot happen, but a second device object could share the output).
    bool expected = false;
    if (!playing().compare_exchange_strong(expected, true)) return false;
    bool ok = play(filename);
    playing() = false;
    return ok;
  }

 private:
  static std::atomic<bool>& playing() {
    static std::atomic<bool> flag{false};
    return flag;
  }

  bool play(const std::string& filename) {
    const taudiolibs& a = audiolibs();
    if (!a.ok) return false;  // no sound libraries: no sound, as without a device
    SF_INFO info{};
    SNDFILE* file = a.open(filename.c_str(), SFM_READ, &info);
    if (!file) return false;
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> fileguard(file, a.close);
    if (info.channels < 1 || info.samplerate < 1) return false;

    a.seterrorhandler(quietalsa);
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a device held by another program fails at once
    // instead of waiting for it.
    if (a.pcmopen(&pcm, alsadevice_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)> pcmguard(pcm, a.pcmclose);
    if (a.pcmnonblock(pcm, 0) < 0) return false;
    if (a.pcmsetparams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(info.channels),
                       unsigned(info.samplerate), 1, 200000) < 0)
      return false;

    constexpr sf_count_t chunkframes = 4096;
    std::vector<short> buffer(std::size_t(chunkframes) * std::size_t(info.channels));
    for (;;) {
      sf_count_t frames = a.readf(file, buffer.data(), chunkframes);
      if (frames < 0) return false;
      if (frames == 0) break;
      const short* p = buffer.data();
      while (frames > 0) {
        snd_pcm_sframes_t n = a.pcmwritei(pcm, p, snd_pcm_uframes_t(frames));
        if (n < 0) {
          if (a.pcmrecover(pcm, int(n), 1) < 0) return false;
          continue;
        }
        frames -= n;
        p += std::ptrdiff_t(n) * info.channels;
      }
    }
    // Synchronous: return only when the last sample has been played.
    return a.pcmdrain(pcm) >= 0;
  }

  std::string alsadevice_;
};

tsounddevice*& current() {
  static tsounddevice* device = nullptr;
  return device;
}

}  // namespace

tsounddevice* newsystemsounddevice(const std::string& alsadevice) {
  return new tsystemsounddevice(alsadevice);
}

tsounddevice& sounddevice() {
  if (current()) return *current();
  static std::unique_ptr<tsounddevice> system(newsystemsounddevice());
  return *system;
}

tsounddevice* setsounddevice(tsounddevice* device) { return std::exchange(current(), device); }

bool messagebeep(unsigned) { return sounddevice().beep(); }

bool sndplaysound(const std::string& filename, unsigned) { return sounddevice().playwave(filename); }
