// The base of the program's one main window: stay on top for all of the
// program's windows, the taskbar entry shown or not, a notification-area icon
// that exists exactly while the window is hidden, the help page's location,
// the caption and tips from the about component, and the start-up visibility
// with a first-boot hook.
//
// Where the desktop has no notification area, hiding iconifies the window
// with its taskbar entry instead of withdrawing it, so it can always be
// brought back; the icon docks as soon as a notification area appears.
#pragma once
#include <memory>
#include <string>

#include "framework/aboutinfo.h"
#include "framework/advancedform.h"
#include "platform/ui/trayicon.h"

class tprimaryform : public tadvancedform, private ttrayiconowner {
 public:
  // The help page: beside the program (a build or portable copy), else where an
  // installation keeps it; the one beside the program when neither exists.
  static std::string helpfilepath(const std::string& programfolder, const std::string& programname);
  explicit tprimaryform(tcomponent* owner);
  ~tprimaryform() override;

  bool stayontop() const { return stayontop_; }
  // Applies only a change; the same value again does nothing.
  void setstayontop(bool on);
  bool taskbarvisible() const { return taskbarvisible_; }
  void settaskbarvisible(bool visible);
  // The about component that gives caption, tip and icon; not owned, may be unset.
  taboutinfo* versiondialogalias = nullptr;

  // The notification-area icon; made at the end of loading.
  std::unique_ptr<ttrayicon> trayicondata;
  bool loadcompleted = false;
  // Shown in the icon's tooltip (at most 63 characters of it); a derived window rewrites it freely.
  std::string traytiptext;

  // The same calls without comparing: renew the window manager's state.
  void ApplyStayOnTop();
  void ApplyTaskbarVisible();

  void ApplicationActivated() override;
  void ApplicationDeactivated() override;
  void SaveProfile() override;
  void StartUp() override;
  // Once, on the program's first start (the main window opens its property wizard).
  virtual void FirstBoot();

  // The notification-area icon's messages: WM_USER with the mouse message in lparam.
  std::intptr_t TrayWndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);
  // True while hidden as an icon in the taskbar for want of a notification area.
  bool iconifiedfortray() const { return iconified_; }

  // Started as an icon: "-iconic" / "--iconic" among the arguments (the desktop's convention).
  static bool startediconic();

 protected:
  void Loaded() override;
  void DoShow() override;
  void DoHide() override;
  // The tray icon's right click: pops up the window's menu (PopupMenu) at a screen point.
  // The window that owns the menu carries it out; here nothing.
  virtual void PopupTrayMenu(int x, int y);

 private:
  std::intptr_t traymessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    return TrayWndProc(msg, wparam, lparam);
  }
  void desktopchanged(int changes);

  bool stayontop_ = false;
  bool taskbarvisible_ = false;
  bool iconified_ = false;
  int desktopsubscription_ = 0;
};
