/*
 * Composes the pictures of several clients into one borderless window that stays below the others.
 * Client messages reach WndProc, which finds the client by its surface id, updates it and repaints
 * just the areas it left and now covers; a timer picks up pictures that changed without a message.
 * Clients keep their places in screen coordinates, so drawing subtracts the window's own corner
 * and hit testing adds it. Keys and clicks set or use chosen_, the client that commands are posted
 * to. Clients are told of the window only once publish is called after construction.
 */
#include "tools/tervohost/surfacehost.h"

#include <cstdio>

#include "platform/graphics/canvas.h"
#include "util/familyblock.h"
#include "util/systemhelpers.h"

namespace {
constexpr tcolor desktopcolor = 0x503A2A;  // a dark slate blue, as an empty desktop
}

tsurfacehost::tsurfacehost(tcomponent* owner, const std::map<std::uint32_t, std::string>& clients,
                           const trect& bounds, int intervalms, bool print)
    : tform(owner), print_(print), timer_(this) {
  setname("tervosurfacehost");
  setCaption(caption);
  setBorderStyle(bsNone);
  setPopup(true);
  setColor(desktopcolor);
  setStayBelow(true);
  setShowInTaskbar(false);
  SetBounds(bounds.left, bounds.top, bounds.width(), bounds.height());
  for (const auto& [id, name] : clients) clients_.emplace(id, tsurfaceclient(name));
  if (!clients_.empty()) chosen_ = clients_.begin()->first;
  timer_.setInterval(intervalms);
  timer_.OnTimer = [this](tobject*) { refreshclients(); };
  AfterConstruction();
}

// The timer stops first, so no tick can reach the clients during teardown. The handle block goes
// while the window still exists, as the base destructor runs later.
tsurfacehost::~tsurfacehost() {
  timer_.setEnabled(false);
  hwndblock_.reset();
}

// The block is made before the broadcast, so that a member reacting to the message can already
// read the handle. Without a block nothing is broadcast.
bool tsurfacehost::publish() {
  hwndblock_ = publishhandle("TervoSurfaceHWnd", Handle());
  if (!hwndblock_) return false;
  broadcastmessage(FM_TERVOHOSTCHANGED, 0);
  return true;
}

tsurfaceclient* tsurfacehost::client(std::uintptr_t surfaceid) {
  auto it = clients_.find(std::uint32_t(surfaceid));
  return it == clients_.end() ? nullptr : &it->second;
}

std::intptr_t tsurfacehost::WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (msg) {
    case FM_SURFACECREATED:
    case FM_SURFACERELEASED:
    case FM_SURFACEMOVED: {
      tsurfaceclient* c = client(wparam);
      if (!c) return 0;
      // Taken before the client changes, since its old place is lost afterwards. A 200x100 picture
      // moved from 0,0 to 50,0 has x 0 to 200 repainted first, then 50 to 250. A client not shown
      // gives an empty rectangle, which refresh skips.
      trect before = c->shown() ? c->bounds() : trect{};
      std::string line = std::to_string(wparam);
      if (msg == FM_SURFACECREATED) {
        tpoint size = unpacksurfacesize(lparam);
        c->created(size.x, size.y);
        line = "created " + line + " " + std::to_string(size.x) + "x" + std::to_string(size.y);
      } else if (msg == FM_SURFACERELEASED) {
        c->released();
        line = "released " + line;
      } else {
        tpoint place = unpacksurfaceplace(lparam);
        c->moved(place);
        line = "moved " + line + " " + std::to_string(place.x) + "," + std::to_string(place.y);
      }
      if (print_) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
      }
      refresh(before);
      if (c->shown()) refresh(c->bounds());
      return 0;
    }
    case FM_TERMINATE:
      Close();
      return 0;
    default:
      return tform::WndProc(msg, wparam, lparam);
  }
}

void tsurfacehost::Paint() {
  tcanvas* c = Canvas();
  for (const auto& [id, client] : clients_) client.draw(*c, client.bounds().left - Left(), client.bounds().top - Top());
  tform::Paint();
}

// Takes screen coordinates and cuts them to the client area. The background is filled first,
// because a client may have left the area or hold fewer rows than its height.
void tsurfacehost::refresh(const trect& screenrect) {
  trect r = intersectrect({screenrect.left - Left(), screenrect.top - Top(), screenrect.right - Left(),
                           screenrect.bottom - Top()},
                          {0, 0, ClientWidth(), ClientHeight()});
  if (r.empty()) return;
  tcanvas* c = Canvas();
  c->Brush().setColor(Color());
  c->Brush().setStyle(bsSolid);
  c->FillRect(r);
  // Clients later in the table lie over earlier ones, as in a full paint.
  c->setClipRect(r);
  for (const auto& [id, client] : clients_) client.draw(*c, client.bounds().left - Left(), client.bounds().top - Top());
  c->ResetClipRect();
  ShowRect(r);
}

// pictureschanged also stores the new reading that draw uses, so a true result must lead to a
// repaint: the next call compares with that reading and would return false.
void tsurfacehost::refreshclients() {
  for (auto& [id, client] : clients_)
    if (client.pictureschanged()) refresh(client.bounds());
}

void tsurfacehost::sendtochosen(unsigned msg) {
  tsurfaceclient* c = client(chosen_);
  if (!c) return;
  // A client that has gone leaves a handle naming no window, or another program's: only ours is asked.
  hwnd w = c->window();
  if (windowsystem().iswindow(w)) windowsystem().postmessage(w, msg, 0, 0);
}

void tsurfacehost::KeyDown(int& key, tshiftstate shift) {
  switch (key) {
    case 'A': sendtochosen(FM_SURFACEACTIVATE); break;
    case 'L': sendtochosen(FM_SURFACETOGGLELABEL); break;
    case 'S': sendtochosen(FM_SURFACESHOWLABEL); break;
    case vk::Tab: {
      // Goes to the next higher id and wraps to the lowest: with 0, 3 and 7, Tab leads from 3 to 7
      // and from 7 to 0. The table must not be empty, which parsehostoptions ensures by adding id
      // 0.
      auto it = clients_.upper_bound(chosen_);
      chosen_ = (it == clients_.end() ? clients_.begin() : it)->first;
      break;
    }
    default: tform::KeyDown(key, shift); return;
  }
  key = 0;
}

void tsurfacehost::MouseDown(tmousebutton button, tshiftstate shift, int x, int y) {
  tform::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // The topmost picture under the pointer: the last in the table.
  for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) {
    if (it->second.shown() && it->second.bounds().contains(x + Left(), y + Top())) {
      chosen_ = it->first;
      sendtochosen(FM_SURFACEACTIVATE);
      return;
    }
  }
}
