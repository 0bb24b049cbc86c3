// Wave files as the event wizard may be given them, played through the sound
// player to ALSA's null output (which discards the samples at once): any file
// plays to its end or is refused, never crashes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/audio/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("quellix-fuzz-wave-" + std::to_string(std::random_device{}()) + ".wav"))
          .string();
  static const std::unique_ptr<tsounddevice> device(newsystemsounddevice("null"));
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  device->playwave(file);
  return 0;
}
