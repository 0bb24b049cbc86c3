// Tray icons without a screen: each keeps what it was told, and a test plays
// the pointer over it with click() / hover(). The fake desktop's tray flag
// decides whether an added icon docks.
#pragma once
#include <string>

#include "platform/ui/trayicon.h"

class tfaketrayicon : public ttrayicon {
 public:
  explicit tfaketrayicon(ttrayiconowner* owner);
  ~tfaketrayicon() override;

  void seticon(const ticonimage& i) override { icon = i; }
  void settip(const std::string& t) override { tip = t; }
  bool add() override;
  void remove() override { isadded = false; }
  bool added() const override { return isadded; }
  bool docked() const override;

  // The pointer over the icon: WM_USER with the mouse message, as the tray reports it.
  std::intptr_t send(unsigned mousemessage);

  ticonimage icon;
  std::string tip;
  bool isadded = false;
  int adds = 0;

  // The icon made last, or nullptr when it is gone.
  static tfaketrayicon* last();

 private:
  ttrayiconowner* owner_;
};

// New tray icons are fake ones (useheadlessforms does this too).
void usefaketrayicons();
