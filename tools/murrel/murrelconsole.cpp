/*
 * Shows log lines that other programs hand over through the captions of hidden slot windows.
 * publish announces the console and its slots; a program then puts its text in a slot and sends
 * FM_LOGLINE with the slot's index, and WndProc passes it through readslot to addline, which
 * stamps, stores and repaints. Scrolling and painting share back_, the number of newest lines
 * hidden below the view, where 0 follows the log.
 */
#include "tools/murrel/murrelconsole.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/graphics/canvas.h"
#include "platform/ui/application.h"
#include "util/familyblock.h"
#include "util/systemhelpers.h"

namespace {

constexpr int margin = 4;

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  // The dashes remain if the local time can't be had, so a line still gets a stamp of the same
  // width.
  char text[16] = "--:--:--";
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

}  // namespace

tmurrelconsole::tmurrelconsole(tcomponent* owner, bool print) : tform(owner), print_(print) {
  setname("murrelconsole");
  setCaption(caption);
  setColor(clWhite);
  setMinSize(160, 60);
  SetBounds(40, 40, 520, 260);
  Canvas()->Font().setName("ＭＳ Ｐゴシック");
  Canvas()->Font().setSize(10);
  for (int i = 0; i < logconsoleslots; ++i) {
    // Never shown: a slot is only a caption that members write.
    auto slot = std::make_unique<tform>(nullptr);
    slot->setname("murrelslot" + std::to_string(i));
    slot->SetBounds(0, 0, 1, 1);
    windowsystem().setwindowtext(slot->Handle(), "");
    slots_.push_back(std::move(slot));
  }
  OnMouseWheel = [this](tobject*, int delta, tshiftstate, int, int) { scrollto(back_ + 3 * delta); };
  AfterConstruction();
}

tmurrelconsole::~tmurrelconsole() {
  // The blocks go first, so no member writes to a slot that is going away.
  faceblock_.reset();
  hwndblock_.reset();
  slots_.clear();
}

// The handles go out in the order of slots_, because FM_LOGLINE later names a slot by that index.
// The broadcast comes last, so a program that answers it finds both blocks. On false nothing is
// broadcast, and a block that did succeed is held until the destructor.
bool tmurrelconsole::publish() {
  std::vector<hwnd> handles;
  for (auto& s : slots_) handles.push_back(s->Handle());
  hwndblock_ = publishhandle("MurrelHWnd", Handle());
  faceblock_ = publishblock("MurrelFace", handlelist(handles));
  if (!hwndblock_ || !faceblock_) return false;
  broadcastmessage(FM_CONNECTLOG, 0);
  return true;
}

std::intptr_t tmurrelconsole::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (msg) {
    case FM_LOGLINE:
      readslot(wparam);
      return 0;
    case FM_TERMINATE:
      Close();
      return 0;
    default:
      return tform::WndProc(msg, wparam, lparam);
  }
}

void tmurrelconsole::readslot(std::uintptr_t index) {
  // The index comes from a message, so it is checked before use.
  if (index >= slots_.size()) return;
  hwnd slot = slots_[index]->Handle();
  // Longer than a member writes (255 bytes), so a line from a program that writes more is kept whole.
  std::string line = windowsystem().getwindowtext(slot, 4096);
  if (line.empty()) return;
  // Emptying the caption marks the slot as read: a repeated message for it finds no text and adds
  // no second line.
  windowsystem().setwindowtext(slot, "");
  addline(line);
}

void tmurrelconsole::addline(const std::string& line) {
  if (print_) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  lines_.push_back(timestamp() + "  " + line);
  if (lines_.size() > maxlines) lines_.pop_front();
  // A reader who scrolled back keeps looking at the same lines.
  if (back_ > 0) back_ = std::min<int>(back_ + 1, int(lines_.size()) - 1);
  InvalidateRect({0, 0, ClientWidth(), ClientHeight()});
}

// At least 1, because rows divides by it.
int tmurrelconsole::lineheight() { return std::max(1, Canvas()->TextHeight("Ag") + 2); }

// A client height of 260 with 16-pixel lines gives (260 - 8) / 16 = 15 whole rows.
int tmurrelconsole::rows() { return std::max(1, (ClientHeight() - 2 * margin) / lineheight()); }

void tmurrelconsole::scrollto(int back) {
  // Scrolling back stops when the oldest line is at the top: 40 lines in 15 rows allow at most 25.
  int most = std::max(0, int(lines_.size()) - rows());
  back = std::clamp(back, 0, most);
  if (back == back_) return;
  back_ = back;
  InvalidateRect({0, 0, ClientWidth(), ClientHeight()});
}

void tmurrelconsole::KeyDown(int& key, tshiftstate shift) {
  switch (key) {
    case vk::Up: scrollto(back_ + 1); break;
    case vk::Down: scrollto(back_ - 1); break;
    // One row less than a page, so a line of the old view stays in sight.
    case vk::Prior: scrollto(back_ + rows() - 1); break;
    case vk::Next: scrollto(back_ - rows() + 1); break;
    case vk::Home: scrollto(int(lines_.size())); break;
    case vk::End: scrollto(0); break;
    default: tform::KeyDown(key, shift); return;
  }
  // Zero marks the key as used; keys left to the base class return before this.
  key = 0;
}

void tmurrelconsole::Paint() {
  tcanvas* c = Canvas();
  int h = lineheight(), n = rows();
  // Clamped again because rows changes with the window's height, and addline limits back_ only by
  // the number of lines.
  back_ = std::clamp(back_, 0, std::max(0, int(lines_.size()) - n));
  int last = int(lines_.size()) - back_;  // one past the newest line shown
  int first = std::max(0, last - n);
  c->Brush().setStyle(bsClear);
  c->Font().setColor(clBlack);
  for (int i = first; i < last; ++i) c->TextOut(margin, margin + (i - first) * h, lines_[std::size_t(i)]);
  if (back_ > 0) {
    // Where the newest lines are out of sight, a mark says so.
    std::string more = "▼ " + std::to_string(back_);
    c->Font().setColor(clNavy);
    c->TextOut(ClientWidth() - margin - c->TextWidth(more), ClientHeight() - margin - h, more);
  }
  tform::Paint();
}
