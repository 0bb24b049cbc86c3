// The surface host's window: it shows each client's picture at the place the
// client's window has on the screen, refreshed on a timer, and passes the
// keys A, L and S on to the chosen client as FM_SURFACEACTIVATE,
// FM_SURFACETOGGLELABEL and FM_SURFACESHOWLABEL (Tab chooses the next client,
// a click the one under the pointer).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/os/sharedmemory.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "surface/surfaceblock.h"
#include "tools/tervohost/surfaceclient.h"

class tsurfacehost : public tform {
 public:
  // clients: surfaceid -> sharedname. The window covers bounds on the screen.
  // With print, each surface message of a client goes to standard output as a
  // line ("created 0 374x32", "released 0", "moved 0 10,-5").
  tsurfacehost(tcomponent* owner, const std::map<std::uint32_t, std::string>& clients, const trect& bounds,
               int intervalms, bool print);
  ~tsurfacehost() override;

  static constexpr const char* caption = "Tervo surface host";
  // Publishes TervoSurfaceHWnd and tells the members to read it; false when the block cannot be made.
  bool publish();

 protected:
  std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  void Paint() override;
  void KeyDown(int& key, tshiftstate shift) override;
  void MouseDown(tmousebutton button, tshiftstate shift, int x, int y) override;

 private:
  tsurfaceclient* client(std::uintptr_t surfaceid);
  // Paints the screen rectangle again (clients over the background) and puts it on screen.
  void refresh(const trect& screenrect);
  void refreshclients();
  void sendtochosen(unsigned msg);

  std::map<std::uint32_t, tsurfaceclient> clients_;
  std::uint32_t chosen_ = 0;
  bool print_;
  std::unique_ptr<tsharedmemory> hwndblock_;
  ttimer timer_;
};
