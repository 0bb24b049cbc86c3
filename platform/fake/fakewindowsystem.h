// In-process window system for tests: windows with captions, owners and
// visibility in a stacking order, receivers for any of them, and a log of
// every message and window command.
#pragma once
#include <deque>
#include <map>
#include <vector>

#include "platform/fake/installed.h"
#include "platform/ui/windowsystem.h"

class tfakewindowsystem : public twindowsystem {
 public:
  enum tcall { sent, posted, shown, hidden, foreground, captionset, screenredrawn };
  struct tlogentry {
    tcall call;
    hwnd window;
    unsigned msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    friend bool operator==(const tlogentry&, const tlogentry&) = default;
  };

  // Installs itself for its lifetime, so code under test reaches it through windowsystem().
  tfakewindowsystem() = default;
  tfakewindowsystem(const tfakewindowsystem&) = delete;
  tfakewindowsystem& operator=(const tfakewindowsystem&) = delete;

  // A new window on top of the others; handles count up from 0x1000001.
  hwnd createwindow(const std::string& caption, bool visible = true, hwnd owner = 0, int pid = 0);
  // Gone at once; its handle no longer names a window.
  void destroywindow(hwnd w);
  const std::vector<tlogentry>& log() const { return log_; }
  std::vector<tlogentry> messagesto(hwnd w) const;
  void clearlog() { log_.clear(); }
  // Delivers the posted messages to their receivers, oldest first.
  void dispatchposted();
  void setcursor(tpoint p) { cursor_ = p; }
  std::size_t windowcount() const { return order_.size(); }

  std::vector<hwnd> enumwindows() override;
  bool iswindow(hwnd w) override;
  bool isvisible(hwnd w) override;
  hwnd getowner(hwnd w) override;
  std::string getwindowtext(hwnd w, std::size_t maxbytes = 255) override;
  bool setwindowtext(hwnd w, const std::string& text) override;
  std::intptr_t sendmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool postmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool showwindow(hwnd w, bool show) override;
  hwnd getforegroundwindow() override { return foreground_; }
  bool setforegroundwindow(hwnd w) override;
  int getwindowprocessid(hwnd w) override;
  // One client per span of clientspan handles (an X server's resource-id mask
  // of 21 bits): createwindow's windows are all one client's.
  bool sameclient(hwnd a, hwnd b) override { return a && b && a / clientspan == b / clientspan; }
  static constexpr hwnd clientspan = 0x200000;
  tpoint getcursorpos() override { return cursor_; }
  // A registered handle that is not yet a window becomes one (hidden, no caption).
  void registerreceiver(hwnd w, tmessagereceiver* r) override;
  void unregisterreceiver(hwnd w) override;
  void redrawscreen() override { log_.push_back({screenredrawn, 0}); }

 private:
  struct twindow {
    std::string caption;
    bool visible = true;
    hwnd owner = 0;
    int pid = 0;
    tmessagereceiver* receiver = nullptr;
  };
  struct tpending {
    hwnd window;
    unsigned msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };
  twindow* find(hwnd w);

  std::map<hwnd, twindow> windows_;
  std::vector<hwnd> order_;  // topmost first
  std::deque<tpending> pending_;
  std::vector<tlogentry> log_;
  hwnd next_ = 0x1000001;
  hwnd foreground_ = 0;
  tpoint cursor_;
  tinstalled<twindowsystem, setwindowsystem> installed_{this};
};
