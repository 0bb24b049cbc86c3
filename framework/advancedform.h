// The base of the program's top-level windows: placement and the movement
// lock kept in the window's own profile, keyboard nudging and resizing, a
// 16 x 16 minimum size, the window's handle published to the family in a
// shared block, the application's activate / deactivate / exception events
// routed into the window, and the Tervo-mode outline (a hollow frame with a
// label tab) for when the surface host draws the window's content.
//
// A derived class sets sharedname, surfaceid and framelabel in its
// constructor before AfterConstruction() ends loading. Its destructor calls
// BeforeDestruction() first, so that SaveProfile still reaches every override.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/sharedmemory.h"
#include "platform/ui/form.h"
#include "util/profiler.h"

class tadvancedform : public tform {
 public:
  explicit tadvancedform(tcomponent* owner);
  ~tadvancedform() override;

  // Window of the Tervo surface host; -1 when none was found.
  std::int64_t tervosurfacewnd = -1;
  int labelheight = 12;
  int framewidth = SM_CXFRAME - 1;
  int frameheight = SM_CYFRAME - 1;
  std::unique_ptr<tprofiler> profile;
  // The block sharedname + "HWnd" and its view, while published.
  std::unique_ptr<tsharedmemory> hwndmapping;
  std::uint8_t* hwndview = nullptr;
  int defaultleft = 0, defaulttop = 0, defaultclientwidth = 0, defaultclientheight = 0;
  // True: the user can neither move nor resize the window (keys, drags, window-manager moves we ask for).
  bool lockmove = false;
  bool labeltabvisible = true;
  bool tervomode = false;
  int surfaceid = 0;
  std::string sharedname;
  std::string framelabel;

  void SetTervoSurfaceWnd(std::int64_t wnd);

  // The six operations derived windows override, in this order.
  virtual void TakeDefaultPlacement();
  virtual void SettingsChanged();
  virtual void ApplicationActivated();
  virtual void ApplicationDeactivated();
  virtual void SaveProfile();
  virtual void StartUp();

  // Saves the profile and lets go of the application's events, once; every destructor of the
  // chain calls it first, and only the most derived one's call does the work.
  void BeforeDestruction();
  bool destroying() const { return destroyed_; }

  // The message of the exception report for a component name (the caption is ReportCaption).
  static std::string ReportText(const std::string& title, const std::string& component);
  static std::string ReportCaption(const std::string& title);
  // The rectangles of the Tervo-mode outline for the current size, label tab first when shown.
  std::vector<trect> OutlineRects() const;

 protected:
  void Loaded() override;
  void KeyDown(int& key, tshiftstate shift) override;
  void DoShow() override;
  void DoHide() override;
  void Paint() override;
  void Resize() override;
  std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  // The block names the new window.
  void HandleChanged(hwnd old) override;

 private:
  void reportexception(tobject* sender, const std::exception& e);
  void publishhandle();
  void restoreplacement();

  bool destroyed_ = false;
  int desktopsubscription_ = 0;
};
