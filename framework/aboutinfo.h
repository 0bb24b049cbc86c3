// What the primary form takes from the program's about component: the
// caption, the tip texts and the tray icon's picture. The about dialog
// component implements it.
#pragma once
#include <string>

#include "platform/ui/trayicon.h"

class taboutinfo {
 public:
  virtual ~taboutinfo() = default;
  virtual std::string ApplicationTitle() const = 0;
  virtual std::string VersionValue() const = 0;
  // The 16 x 16 icon; empty when there is none.
  virtual ticonimage SmallIcon() const = 0;
};
