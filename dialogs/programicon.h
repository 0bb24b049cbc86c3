// The program's icon: a small gauge panel (a title mark over a slanted gauge
// bar on a silver face in a dark frame), drawn at any size with our canvas.
#pragma once
#include "platform/graphics/icon.h"

// One picture, size x size pixels (8 to 256).
ticonimage renderprogramicon(int size);
// The window and tray icon: 16 x 16 and 32 x 32.
const ticon& programicon();
