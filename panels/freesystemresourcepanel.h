// Free system resources in percent ("System").
#pragma once
#include "panels/freeresourcepanel.h"

class tfreesystemresourcepanel : public tfreeresourcepanel {
 public:
  explicit tfreesystemresourcepanel(tcomponent* owner) : tfreeresourcepanel(owner, "System", GFSR_SYSTEMRESOURCES) {}
};
