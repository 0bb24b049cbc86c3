// The family's log console: a window listing the lines the members write,
// each with the time it arrived, newest at the bottom. Members hand a line
// over through one of twelve slot windows (its caption holds the line) and a
// FM_LOGLINE naming the slot; the console reads the caption and empties it,
// which frees the slot.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/sharedmemory.h"
#include "platform/ui/form.h"

class tmurrelconsole : public tform {
 public:
  // With print, every line also goes to standard output as it arrives.
  tmurrelconsole(tcomponent* owner, bool print);
  ~tmurrelconsole() override;

  // Publishes MurrelHWnd and MurrelFace and tells the members to read them;
  // false when a block cannot be made.
  bool publish();

  static constexpr const char* caption = "Murrel console";
  // The lines kept, oldest first, each after the time it arrived.
  const std::deque<std::string>& lines() const { return lines_; }
  // Oldest lines go once there are more than this.
  static constexpr std::size_t maxlines = 2000;

 protected:
  std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  void Paint() override;
  void KeyDown(int& key, tshiftstate shift) override;

 private:
  void readslot(std::uintptr_t index);
  void addline(const std::string& line);
  int lineheight();
  int rows();
  // Lines scrolled back from the newest, kept within what there is.
  void scrollto(int back);

  std::vector<std::unique_ptr<tform>> slots_;
  std::unique_ptr<tsharedmemory> hwndblock_, faceblock_;
  std::deque<std::string> lines_;
  int back_ = 0;
  bool print_;
};
