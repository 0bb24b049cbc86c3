// The colour dialog whose 16 custom colours survive between runs: they live in
// profile/customcolors_<name> as "ColorA=HEX" ... "ColorP=HEX" lines, read once
// when the owner form has loaded and written once when the dialog goes.
#pragma once
#include <string>

#include "platform/ui/commondialogs.h"

class tcolordialogex : public tcolordialog {
 public:
  explicit tcolordialogex(tcomponent* owner);
  // Saves the custom colours (an empty list gives an empty file) unless
  // savecustomcolors did; a failure is reported on standard error and never
  // ends the program.
  ~tcolordialogex() override;

  // profile/customcolors_ + the component's name, in the program's profile folder.
  std::string customcolorfile() const;
  bool Execute() override;
  // Writes the file now (the owner reports a failure itself): EFCreateError / EWriteError.
  void savecustomcolors();

 protected:
  void Loaded() override;

 private:
  // The file exists but could not be read: it is left as it is unless the user confirms.
  bool unreadable_ = false;
  bool confirmed_ = false;
  bool saved_ = false;
};
