// Internal to platform/x11: the tree view's FLTK peer (Fl_Tree).
#pragma once
#include <memory>

#include "platform/x11/fltkwidgets.h"

std::unique_ptr<twidgetpeer> makefltktreeviewpeer(twidget* widget, Fl_Group* parent, std::weak_ptr<tfltkhost*> host);
