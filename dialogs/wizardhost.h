// What the two wizards change on the main window, which lives above them:
// the main window fills this in (shell/wizardlink.cpp) and keeps it alive
// while a wizard runs.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

class tform;
class tgaugepanel;
class tcpuloadpanel;
class tfreememorysizepanel;
class tmenuitem;
class ttimer;

struct twizardhost {
  static constexpr int monitorcount = 13;
  // The window that gets WM_WININICHANGE and whose components are its panels.
  tform* window = nullptr;
  // The panels in the wizards' order (swap file before free memory is the
  // strip's order; here free memory comes first).
  std::array<tgaugepanel*, monitorcount> monitors{};
  tcpuloadpanel* cpuloadpanel = nullptr;
  tfreememorysizepanel* freememorysizepanel = nullptr;
  ttimer* panelcontroltimer = nullptr;
  tmenuitem* transparentbackgroundbutton = nullptr;
  tmenuitem* transparentforegroundbutton = nullptr;
  tmenuitem* transparentbackgroundhalftonebutton = nullptr;

  bool* againstwinampmode = nullptr;
  bool* selfterminate = nullptr;
  bool* erasemirror = nullptr;
  std::string* wavefileatendcpubusy = nullptr;

  std::function<bool()> vertical;
  std::function<void(bool)> setvertical;
  std::function<bool()> stayontop;
  std::function<void(bool)> setstayontop;
  // Places the visible panels again (the window's resize step).
  std::function<void()> layout;
  std::function<void()> saveprofile;
  // False once the main window is gone: a wizard is freed after its loop,
  // which may be after the program's end destroyed the main window.
  std::shared_ptr<const bool> alive;
  bool windowalive() const { return !alive || *alive; }
};
