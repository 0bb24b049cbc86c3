// A desktop whose monitors, window manager and tray a test sets, and whose
// changes it announces itself; installed while it lives.
#pragma once
#include <map>

#include "platform/fake/installed.h"
#include "platform/ui/desktop.h"

class tfakedesktop : public tdesktop {
 public:
  tfakedesktop() = default;
  tfakedesktop(const tfakedesktop&) = delete;
  tfakedesktop& operator=(const tfakedesktop&) = delete;

  std::vector<tmonitor> monitors() override { return screens; }
  bool haswindowmanager() override { return windowmanager; }
  bool hastray() override { return tray; }
  bool hascompositor() override { return compositor; }
  int subscribe(tdesktoplistener l) override {
    listeners[++lastid] = std::move(l);
    return lastid;
  }
  void unsubscribe(int id) override { listeners.erase(id); }
  // Tells every listener, as the real desktop does after a change.
  void notify(int changes) {
    auto copy = listeners;
    for (auto& [id, l] : copy)
      if (listeners.count(id)) l(changes);
  }

  std::vector<tmonitor> screens{{{0, 0, 1280, 800}, {0, 0, 1280, 770}}};
  bool windowmanager = true;
  bool tray = true;
  bool compositor = false;
  std::map<int, tdesktoplistener> listeners;
  int lastid = 0;

 private:
  tinstalled<tdesktop, setdesktop> installed_{this};
};
