// Internal to platform/x11: the peer of a control that paints itself.
#pragma once
#include <memory>

#include "platform/x11/fltkwidgets.h"

std::unique_ptr<twidgetpeer> makefltkcustompeer(twidget* widget, Fl_Group* parent, std::weak_ptr<tfltkhost*> host);
