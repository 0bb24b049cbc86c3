// The system sound device against real ALSA and X: a wave file decoded and
// written to an ALSA output to its end, failures where there is nothing to
// play on, and the beep.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sound.h"

namespace fs = std::filesystem;

namespace {

void put16(std::ofstream& f, std::uint16_t v) { f.put(char(v & 0xFF)).put(char(v >> 8)); }
void put32(std::ofstream& f, std::uint32_t v) {
  put16(f, std::uint16_t(v & 0xFFFF));
  put16(f, std::uint16_t(v >> 16));
}

// A 16-bit PCM wave file with the given samples.
void writewave(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
               int rate) {
  std::ofstream f(path, std::ios::binary);
  std::uint32_t data = std::uint32_t(samples.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + data);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);
  put16(f, std::uint16_t(channels));
  put32(f, std::uint32_t(rate));
  put32(f, std::uint32_t(rate * channels * 2));
  put16(f, std::uint16_t(channels * 2));
  put16(f, 16);
  f.write("data", 4);
  put32(f, data);
  for (std::int16_t s : samples) put16(f, std::uint16_t(s));
}

std::vector<std::int16_t> tone(std::size_t n) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = std::int16_t((int(i * 37) % 2000) - 1000);
  return s;
}

class systemsoundtest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quellix-sound-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
};

bool mapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

// A program that never plays a sound never loads the sound libraries (nor the
// codecs they bring); the first sound loads them.
TEST_F(systemsoundtest, TheSoundLibrariesAreLoadedByTheFirstSound) {
  std::unique_ptr<tsounddevice> device(newsystemsounddevice("null"));
  EXPECT_FALSE(mapped("libsndfile"));
  EXPECT_FALSE(mapped("libasound"));
  writewave(path("tone.wav"), tone(800), 1, 8000);
  EXPECT_TRUE(device->playwave(path("tone.wav")));
  EXPECT_TRUE(mapped("libsndfile"));
  EXPECT_TRUE(mapped("libasound"));
}

// ALSA's file output writes every frame it is given into a file: the whole
// decoded wave must arrive there, in order.
TEST_F(systemsoundtest, WaveIsDecodedAndPlayedToItsEnd) {
  for (int channels : {1, 2}) {
    std::vector<std::int16_t> samples = tone(std::size_t(11025 * channels) + 7 * std::size_t(channels));
    writewave(path("tone.wav"), samples, channels, 22050);
    std::string out = path("out.raw");
    std::unique_ptr<tsounddevice> device(newsystemsounddevice("file:'" + out + "',raw"));
    ASSERT_TRUE(device->playwave(path("tone.wav"))) << channels;

    std::ifstream f(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), samples.size() * 2) << channels;
    EXPECT_EQ(std::memcmp(bytes.data(), samples.data(), bytes.size()), 0) << channels;
  }
}

// A sound in progress is left alone: a second play call fails at once.
TEST_F(systemsoundtest, ASecondSoundFailsWhileOneIsPlaying) {
  writewave(path("tone.wav"), tone(400000), 1, 8000);  // far more than a pipe holds
  // The output is a pipe nobody reads yet, so the first sound cannot finish.
  std::string pipe = path("out.pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::unique_ptr<tsounddevice> first(newsystemsounddevice("file:'" + pipe + "',raw"));
  std::unique_ptr<tsounddevice> second(newsystemsounddevice("file:'" + path("other.raw") + "',raw"));
  bool firstresult = false;
  std::thread player([&] { firstresult = first->playwave(path("tone.wav")); });
  int fd = open(pipe.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buffer[4096];
  // Some sound has reached the output: the first call is playing now.
  ssize_t got = read(fd, buffer, sizeof buffer);
  ASSERT_GT(got, 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(second->playwave(path("tone.wav")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  std::size_t total = std::size_t(got);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += std::size_t(n);
  close(fd);
  player.join();
  EXPECT_TRUE(firstresult);
  EXPECT_EQ(total, 400000u * 2);
  // Once it has ended, the next sound plays.
  EXPECT_TRUE(second->playwave(path("tone.wav")));
}

TEST_F(systemsoundtest, UnreadableFilesFailWithoutTouchingTheOutput) {
  std::string out = path("out.raw");
  std::unique_ptr<tsounddevice> device(newsystemsounddevice("file:'" + out + "',raw"));
  EXPECT_FALSE(device->playwave(path("missing.wav")));
  std::ofstream(path("junk.wav")) << "this is not a wave file at all";
  EXPECT_FALSE(device->playwave(path("junk.wav")));
  EXPECT_FALSE(device->playwave(dir.string()));
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(systemsoundtest, AnOutputThatDoesNotExistFailsCleanly) {
  writewave(path("tone.wav"), tone(800), 1, 8000);
  for (const char* name : {"hw:97,0", "nosuchdevice"}) {
    std::unique_ptr<tsounddevice> device(newsystemsounddevice(name));
    EXPECT_FALSE(device->playwave(path("tone.wav"))) << name;
  }
}

// Whether this machine has anything to play on: a sound card or a sound server.
bool machinehasaudio() {
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos &&
      !first.empty())
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && (fs::exists(fs::path(runtime) / "pulse/native") ||
                     fs::exists(fs::path(runtime) / "pipewire-0"));
}

TEST_F(systemsoundtest, DefaultOutputPlaysInRealTimeOrFails) {
  // Half a second of sound: a real device holds the call that long.
  writewave(path("tone.wav"), tone(4000), 1, 8000);
  auto start = std::chrono::steady_clock::now();
  bool played = sndplaysound(path("tone.wav"), SND_SYNC | SND_NOSTOP);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  if (machinehasaudio()) {
    EXPECT_TRUE(played);
    EXPECT_GE(ms, 400);
  } else {
    EXPECT_FALSE(played);
    EXPECT_LT(ms, 400);
  }
}

TEST(systembeep, SoundsOnTheDisplay) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  EXPECT_TRUE(messagebeep(0));
}

}  // namespace
