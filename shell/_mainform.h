// The main window: a strip of thirteen gauge panels over a see-through copy
// of the wallpaper, driven by a fast timer (six panels about thirty times a
// second), a slow one (tooltip, frame rate, blink, six panels), a system tick
// (self-termination, CPU-busy event, frame-rate measurement, against-Winamp)
// and a one-shot erase-mirror timer. It answers the family's messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/versiondialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "surface/transparentprimaryform.h"

class tgaugepanel;
class TPassedTimePanel;
class tbatteryrestpanel;
class tcpuloadpanel;
class tpagefaultcountpanel;
class tthreadcountpanel;
class tfreesystemresourcepanel;
class tfreegdiresourcepanel;
class tfreeuserresourcepanel;
class tallocatedmemorysizepanel;
class tswapfilesizepanel;
class tfreememorysizepanel;
class tdiskcachesizepanel;

class Tmainform : public ttransparentprimaryform {
 public:
  explicit Tmainform(tcomponent* owner);
  ~Tmainform() override;

  bool vertical() const { return fvertical; }
  // A change resizes the window to the default size of the new direction.
  void setvertical(bool v);

  // --- components, in component order ----------------------------------
  tgaugepanel* fpspanel;
  TPassedTimePanel* passedtimepanel;
  tbatteryrestpanel* batteryrestpanel;
  tcpuloadpanel* cpuloadpanel;
  tpagefaultcountpanel* pagefaultcountpanel;
  tthreadcountpanel* threadcountpanel;
  tfreesystemresourcepanel* freesystemresourcepanel;
  tfreegdiresourcepanel* freegdiresourcepanel;
  tfreeuserresourcepanel* freeuserresourcepanel;
  tallocatedmemorysizepanel* allocatedmemorysizepanel;
  tswapfilesizepanel* swapfilesizepanel;
  tfreememorysizepanel* freememorysizepanel;
  tdiskcachesizepanel* diskcachesizepanel;
  tpopupmenu* MainPopupMenu;
  tversiondialog* versiondialog;
  ttimer* panelcontroltimer;
  ttimer* slowpanelcontroltimer;
  ttimer* systemtimer;
  ttimer* erasemirrortimer;

  // The menu's items (shell/mainmenu.cpp).
  tmenuitem *changebatteryrestpaneldisplaymodebutton, *KZ1, *CallPropertyButton, *KE1, *K1, *K1fpsS1, *K1fpsS2,
      *K30fpsF1, *againstwinampmodebutton, *hidebutton, *stayontopbutton, *lockmovebutton, *KD1, *KU1, *KB1, *KL1,
      *KR1, *defaultsizingbutton, *verticalbutton, *transparentbackgroundbutton, *transparentforegroundbutton,
      *transparentbackgroundhalftonebutton, *HelpButton, *VersionButton, *QuitButton;

  // The thirteen panels in component order (also the layout order).
  static constexpr int panelcount = 13;
  tgaugepanel* panel(int i) const;

  // --- settings ------------------------------------------------------------
  bool againstwinampmode = false;
  bool selfterminate = true;
  bool erasemirror = false;
  std::string wavefileatendcpubusy;
  std::int32_t framecount = 0;
  std::int32_t framerate = 0;
  std::int32_t cpubusyticks = 0;
  std::int32_t systemticks = 0;

  // --- event handlers ------------------------------------------------------
  void FormCreate(tobject* sender);
  void FormShow(tobject* sender);
  void FormResize(tobject* sender);
  void FormPaint(tobject* sender);
  void FormCloseQuery(tobject* sender, bool& canclose);
  void FormClose(tobject* sender, tcloseaction& action);
  void FormDestroy(tobject* sender);
  void FormKeyDown(tobject* sender, int& key, tshiftstate shift);
  void FormMouseMove(tobject* sender, tshiftstate shift, int x, int y);
  void panelcontroltimerTimer(tobject* sender);
  void slowpanelcontroltimerTimer(tobject* sender);
  void systemtimerTimer(tobject* sender);
  void erasemirrortimerTimer(tobject* sender);
  void MainPopupMenuPopup(tobject* sender);

  // --- menu commands (shell/mainmenu.cpp) ----------------------------------
  void changebatteryrestpaneldisplaymodebuttonClick(tobject* sender);
  void KZ1Click(tobject* sender);
  void CallPropertyButtonClick(tobject* sender);
  void KE1Click(tobject* sender);
  void K1fpsS1Click(tobject* sender);
  void K1fpsS2Click(tobject* sender);
  void K30fpsF1Click(tobject* sender);
  void againstwinampmodebuttonClick(tobject* sender);
  void hidebuttonClick(tobject* sender);
  void stayontopbuttonClick(tobject* sender);
  void lockmovebuttonClick(tobject* sender);
  void KU1Click(tobject* sender);
  void KB1Click(tobject* sender);
  void KL1Click(tobject* sender);
  void KR1Click(tobject* sender);
  void defaultsizingbuttonClick(tobject* sender);
  void verticalbuttonClick(tobject* sender);
  void transparentbackgroundbuttonClick(tobject* sender);
  void transparentforegroundbuttonClick(tobject* sender);
  void transparentbackgroundhalftonebuttonClick(tobject* sender);
  void HelpButtonClick(tobject* sender);
  void VersionButtonClick(tobject* sender);
  void QuitButtonClick(tobject* sender);

  // Every setting of the window and its panels to the disk: the main window's
  // profile and each panel's.
  void savesettings();
  // A setting changed: saved a while after the last of a run of changes (a drag
  // moves the window many times), so that a crash, a kill or a lost X server
  // loses nothing the user did.
  void savesoon();
  static constexpr int savedelayms = 2000;

  // --- framework hooks -----------------------------------------------------
  void TakeDefaultPlacement() override;
  void SaveProfile() override;
  void StartUp() override;
  void FirstBoot() override;

 protected:
  void PopupTrayMenu(int x, int y) override;
  std::intptr_t WndProc(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  void KeyDown(int& key, tshiftstate shift) override;
  void VisibleChanged() override;

 private:
  void createpanels();
  void createmenu();
  void createtimers();
  int visiblepanelcount() const;
  // Client size of the default strip for n visible panels.
  tpoint defaultclientsize(int n) const;
  void layoutpanels();
  void dock(int edge);
  bool fvertical = false;
  bool destroyed_ = false;
  tdeferredcall savelater_{savedelayms, [this] { savesettings(); }};
};
