// The about component as the window framework reads it: the title and
// version for the caption and tips, and its 16 x 16 picture for the tray.
#pragma once
#include "dialogs/versiondialog.h"
#include "framework/aboutinfo.h"

class tversionalias : public taboutinfo {
 public:
  explicit tversionalias(const tversiondialog& dialog) : dialog_(dialog) {}
  std::string ApplicationTitle() const override { return dialog_.ApplicationTitle(); }
  std::string VersionValue() const override { return dialog_.VersionValue(); }
  ticonimage SmallIcon() const override {
    const ticonimage* image = dialog_.SmallIcon().Image(16);
    return image ? *image : ticonimage{};
  }

 private:
  const tversiondialog& dialog_;
};
