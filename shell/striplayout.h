// Where the main window puts its panels and itself: the strip layout, its
// default size and the docking positions.
#pragma once
#include <vector>

#include "platform/types.h"

// Rectangles (client coordinates) of n visible panels in layout order,
// starting at the origin; empty when n is 0. Sizes may come out zero or
// negative in a tiny window and are passed on as they are.
// At scale s the gaps and margins are s times as wide.
std::vector<trect> layoutstrip(int n, int clientwidth, int clientheight, bool vertical, int originx, int originy,
                               int scale = 1);

// Client size of the default strip: 74 × n + 4 by 32 in a row, 78 by 32 × n in a column,
// each figure s times larger at scale s.
tpoint defaultstripsize(int n, bool vertical, int scale = 1);

enum tdockedge { docktop, dockbottom, dockleft, dockright };
// The window's new top-left corner: top and left go to the monitor's edge,
// bottom and right to the edge of its work area.
tpoint dockedposition(tdockedge edge, const trect& window, const trect& monitor, const trect& workarea);
