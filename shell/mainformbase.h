// Stand-in for the window framework's see-through primary form while it is
// being built: the fields and hooks the main window uses, with the placement
// kept in the window's profile. Replaced by ttransparentprimaryform.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/form.h"
#include "util/profiler.h"

class tmainformbase : public tform {
 public:
  explicit tmainformbase(tcomponent* owner) : tform(owner) {}
  ~tmainformbase() override { profile.reset(); }

  bool tervomode = false;
  bool lockmove = false;
  std::string sharedname, framelabel;
  int surfaceid = 0;
  int framewidth = SM_CXFRAME - 1, frameheight = SM_CYFRAME - 1;
  std::string traytiptext;
  std::unique_ptr<tprofiler> profile;

  bool stayontop() const { return stayontop_; }
  void setstayontop(bool v) {
    if (v == stayontop_) return;
    stayontop_ = v;
    ApplyStayOnTop();
  }
  void ApplyStayOnTop() { setStayOnTop(stayontop_); }
  void SetTervoSurfaceWnd(hwnd) {}
  void recapturebackground() {}
  void copysurface() {}

  virtual void TakeDefaultPlacement() {
    defaultleft = Left();
    defaulttop = Top();
    defaultclientwidth = ClientWidth();
    defaultclientheight = ClientHeight();
  }
  virtual void SaveProfile() {
    profile->writeinteger("left", Left());
    profile->writeinteger("top", Top());
    profile->writeinteger("clientwidth", ClientWidth());
    profile->writeinteger("clientheight", ClientHeight());
    profile->writebool("lockmove", lockmove);
    try {
      profile->save();
    } catch (const std::exception&) {
    }
    profile->writebool("stayontop", stayontop_);
    profile->writebool("taskbarvisible", false);
    profile->writebool("visible", Visible());
  }
  virtual void StartUp() {
    if (profile->readbool("visible", true)) Show();
    if (profile->readbool("firstboot", true)) {
      FirstBoot();
      profile->writebool("firstboot", false);
    }
  }
  virtual void FirstBoot() {}

 protected:
  void Loaded() override {
    tform::Loaded();
    profile = std::make_unique<tprofiler>("profile_" + name());
    TakeDefaultPlacement();
    setLeft(profile->readinteger("left", defaultleft));
    setTop(profile->readinteger("top", defaulttop));
    setClientWidth(profile->readinteger("clientwidth", defaultclientwidth));
    setClientHeight(profile->readinteger("clientheight", defaultclientheight));
    lockmove = profile->readbool("lockmove", false);
    setstayontop(profile->readbool("stayontop", false));
  }
  void destroying() {
    SaveProfile();
  }
  int defaultleft = 0, defaulttop = 0, defaultclientwidth = 0, defaultclientheight = 0;

 private:
  bool stayontop_ = false;
};
