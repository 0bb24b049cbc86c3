// The main window. For now a plain form that keeps its placement in its
// profile; the strip of panels and the window framework build on it.
#pragma once
#include <memory>

#include "platform/ui/form.h"
#include "util/profiler.h"

class Tmainform : public tform {
 public:
  explicit Tmainform(tcomponent* owner);
  ~Tmainform() override;

  // Last step before the message loop: shows the window.
  virtual void StartUp();

  bool tervomode = false;
  tprofiler* profile() const { return profile_.get(); }

  void FormCreate(tobject* sender);
  void FormClose(tobject* sender, tcloseaction& action);
  void FormCloseQuery(tobject* sender, bool& canclose);

 protected:
  void Loaded() override;
  virtual void SaveProfile();

 private:
  std::unique_ptr<tprofiler> profile_;
};
