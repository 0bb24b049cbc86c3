#include "shell/_mainform.h"

#include "platform/os/programpath.h"

namespace {
constexpr int defaultleft = 100, defaulttop = 100, defaultclientwidth = 897, defaultclientheight = 30;
}

Tmainform::Tmainform(tcomponent* owner) : tform(owner) {
  setname("mainform");
  setCaption("Quellix");
  setPopup(true);
  setMinSize(16, 16);
  setClientWidth(defaultclientwidth);
  setClientHeight(defaultclientheight);
  OnCreate = [this](tobject* s) { FormCreate(s); };
  OnClose = [this](tobject* s, tcloseaction& a) { FormClose(s, a); };
  OnCloseQuery = [this](tobject* s, bool& c) { FormCloseQuery(s, c); };
  AfterConstruction();
}

Tmainform::~Tmainform() {
  SaveProfile();
  profile_.reset();
}

void Tmainform::Loaded() {
  tform::Loaded();
  profile_ = std::make_unique<tprofiler>("profile_" + name());
  setLeft(profile_->readinteger("left", defaultleft));
  setTop(profile_->readinteger("top", defaulttop));
  setClientWidth(profile_->readinteger("clientwidth", defaultclientwidth));
  setClientHeight(profile_->readinteger("clientheight", defaultclientheight));
}

void Tmainform::SaveProfile() {
  if (!profile_) return;
  profile_->writeinteger("left", Left());
  profile_->writeinteger("top", Top());
  profile_->writeinteger("clientwidth", ClientWidth());
  profile_->writeinteger("clientheight", ClientHeight());
  try {
    profile_->save();
  } catch (const std::exception&) {
    // The store keeps its lines and reports the failure when it is released.
  }
}

void Tmainform::FormCreate(tobject*) {
  // Only the whole first argument, exactly, selects Tervo mode.
  tervomode = paramstr(1) == "/tervo";
}

void Tmainform::FormCloseQuery(tobject*, bool& canclose) { canclose = true; }

void Tmainform::FormClose(tobject*, tcloseaction& action) { action = caFree; }

void Tmainform::StartUp() { Show(); }
