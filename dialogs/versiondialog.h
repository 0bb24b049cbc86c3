// The about component: the program's title, code name, version and build text
// and its small icon, which the main window also uses for its caption and tray
// icon. Execute shows them in a modal about window.
#pragma once
#include <string>

#include "framework/aboutinfo.h"
#include "platform/graphics/icon.h"
#include "platform/ui/component.h"

class Tversionform;

class tversiondialog : public tcomponent, public taboutinfo {
 public:
  explicit tversiondialog(tcomponent* owner);
  ~tversiondialog() override;

  std::string ApplicationTitle() const override { return FApplicationTitle; }
  void setApplicationTitle(const std::string& v) { FApplicationTitle = v; }
  const std::string& ProjectTitle() const { return FProjectTitle; }
  void setProjectTitle(const std::string& v) { FProjectTitle = v; }
  std::string VersionValue() const override { return FVersionValue; }
  void setVersionValue(const std::string& v) { FVersionValue = v; }
  const std::string& BuildDateValue() const { return FBuildDateValue; }
  void setBuildDateValue(const std::string& v) { FBuildDateValue = v; }
  // Where the figures come from: this machine or another's exporter.
  const std::string& SourceValue() const { return FSourceValue; }
  void setSourceValue(const std::string& v) { FSourceValue = v; }
  // Owned 16 x 16 picture; assigning copies. The program's icon until another is given.
  ticonimage SmallIcon() const override { return FSmallIcon; }
  void setSmallIcon(const ticonimage& v) { FSmallIcon = v; }

  // Shows the about window modally; returns when it is closed. While one is
  // open, a second call only brings it to the front.
  void Execute();
  // The window while it is shown, else nullptr.
  Tversionform* versionform() const { return FVersionForm; }

 private:
  std::string FApplicationTitle, FProjectTitle, FVersionValue, FBuildDateValue, FSourceValue;
  ticonimage FSmallIcon;
  Tversionform* FVersionForm = nullptr;
};
