// Free USER resources in percent ("User").
#pragma once
#include "panels/freeresourcepanel.h"

class tfreeuserresourcepanel : public tfreeresourcepanel {
 public:
  explicit tfreeuserresourcepanel(tcomponent* owner) : tfreeresourcepanel(owner, "User", GFSR_USERRESOURCES) {}
};
