// A notification-area (system tray) icon. It reports the pointer over it as
// messages to its owner: WM_USER with the mouse message in lparam, as a
// window procedure of the owner would receive them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/icon.h"
#include "platform/ui/messages.h"


class ttrayiconowner {
 public:
  virtual ~ttrayiconowner() = default;
  virtual std::intptr_t traymessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
};

class ttrayicon {
 public:
  virtual ~ttrayicon() = default;
  virtual void seticon(const ticonimage& icon) = 0;
  // Shown in a tooltip while the pointer rests on the icon.
  virtual void settip(const std::string& tip) = 0;
  // Puts the icon into the notification area; where there is none yet it docks as soon as one
  // appears (and again whenever the notification area restarts). False when none runs now.
  virtual bool add() = 0;
  virtual void remove() = 0;
  virtual bool added() const = 0;
  // In a notification area at this moment.
  virtual bool docked() const = 0;
};

using ttrayiconfactory = std::unique_ptr<ttrayicon> (*)(ttrayiconowner* owner);
ttrayiconfactory trayiconfactory();
// nullptr puts the X one back.
void settrayiconfactory(ttrayiconfactory f);
