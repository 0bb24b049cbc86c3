// Free GDI resources in percent ("GDI").
#pragma once
#include "panels/freeresourcepanel.h"

class tfreegdiresourcepanel : public tfreeresourcepanel {
 public:
  explicit tfreegdiresourcepanel(tcomponent* owner) : tfreeresourcepanel(owner, "GDI", GFSR_GDIRESOURCES) {}
};
