// The main window's base while the see-through primary form is on its way:
// the primary form, with the two calls the main window makes into the
// see-through one doing nothing yet.
#pragma once
#include "framework/primaryform.h"

class tmainformbase : public tprimaryform {
 public:
  using tprimaryform::tprimaryform;
  void recapturebackground() {}

 protected:
  void copysurface() {}
};
