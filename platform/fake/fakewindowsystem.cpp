/*
 * Keeps windows in a map by handle and their stacking in order_, topmost first; creating,
 * destroying and registering keep the two in step. Sent messages reach the receiver at once, while
 * posted ones wait in pending_ until dispatchposted. Both kinds are logged before the window is
 * looked up, so messages to unknown handles show in the log too, whereas window commands are
 * logged only when they succeed.
 */
#include "platform/fake/fakewindowsystem.h"

#include <algorithm>

hwnd tfakewindowsystem::createwindow(const std::string& caption, bool visible, hwnd owner, int pid) {
  hwnd w = next_++;
  windows_[w] = twindow{caption, visible, owner, pid, nullptr};
  order_.insert(order_.begin(), w);
  return w;
}

void tfakewindowsystem::destroywindow(hwnd w) {
  windows_.erase(w);
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
  if (foreground_ == w) foreground_ = 0;
}

tfakewindowsystem::twindow* tfakewindowsystem::find(hwnd w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<tfakewindowsystem::tlogentry> tfakewindowsystem::messagesto(hwnd w) const {
  std::vector<tlogentry> out;
  for (const auto& e : log_)
    if (e.window == w && (e.call == sent || e.call == posted)) out.push_back(e);
  return out;
}

void tfakewindowsystem::dispatchposted() {
  while (!pending_.empty()) {
    // Copied and removed before delivery, since the receiver may post more; the loop then delivers
    // those too. A message whose window has gone or has no receiver is dropped.
    tpending p = pending_.front();
    pending_.pop_front();
    if (twindow* win = find(p.window); win && win->receiver)
      win->receiver->receivemessage(p.msg, p.wparam, p.lparam);
  }
}

std::vector<hwnd> tfakewindowsystem::enumwindows() { return order_; }

bool tfakewindowsystem::iswindow(hwnd w) { return find(w) != nullptr; }

bool tfakewindowsystem::isvisible(hwnd w) {
  twindow* win = find(w);
  return win && win->visible;
}

hwnd tfakewindowsystem::getowner(hwnd w) {
  twindow* win = find(w);
  return win ? win->owner : 0;
}

std::string tfakewindowsystem::getwindowtext(hwnd w, std::size_t maxbytes) {
  twindow* win = find(w);
  if (!win) return {};
  // The text ends at the first NUL, if there is one.
  std::string s = win->caption.substr(0, win->caption.find('\0'));
  if (s.size() > maxbytes) {
    // s[n] is the first byte cut off; while it is a UTF-8 continuation byte the cut moves back, so
    // no character is split. With "aé" (61 C3 A9) and maxbytes 2, n goes from 2 to 1 and "a" is
    // left.
    std::size_t n = maxbytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
  }
  return s;
}

bool tfakewindowsystem::setwindowtext(hwnd w, const std::string& text) {
  twindow* win = find(w);
  if (!win) return false;
  win->caption = text;
  log_.push_back({captionset, w});
  return true;
}

std::intptr_t tfakewindowsystem::sendmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  log_.push_back({sent, w, msg, wparam, lparam});
  twindow* win = find(w);
  if (win && win->receiver) return win->receiver->receivemessage(msg, wparam, lparam);
  return 0;
}

bool tfakewindowsystem::postmessage(hwnd w, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  log_.push_back({posted, w, msg, wparam, lparam});
  if (!find(w)) return false;
  pending_.push_back({w, msg, wparam, lparam});
  return true;
}

bool tfakewindowsystem::showwindow(hwnd w, bool show) {
  twindow* win = find(w);
  if (!win) return false;
  win->visible = show;
  log_.push_back({show ? shown : hidden, w});
  return true;
}

bool tfakewindowsystem::setforegroundwindow(hwnd w) {
  if (!find(w)) return false;
  // The stacking order stays as it was.
  foreground_ = w;
  log_.push_back({foreground, w});
  return true;
}

int tfakewindowsystem::getwindowprocessid(hwnd w) {
  twindow* win = find(w);
  return win ? win->pid : 0;
}

void tfakewindowsystem::registerreceiver(hwnd w, tmessagereceiver* r) {
  // Handle 0 stands for no window, as in getowner's result.
  if (w == 0) return;
  twindow* win = find(w);
  if (!win) {
    windows_[w] = twindow{"", false, 0, 0, nullptr};
    order_.insert(order_.begin(), w);
    win = find(w);
  }
  win->receiver = r;
}

void tfakewindowsystem::unregisterreceiver(hwnd w) {
  if (twindow* win = find(w)) win->receiver = nullptr;
}
