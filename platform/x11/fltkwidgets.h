// Internal to platform/x11: the FLTK widget behind each kind of wrapper.
#pragma once
#include <memory>

#include "platform/ui/widgethost.h"

class Fl_Group;
class tfltkhost;
class twidget;

// A peer inside parent; host (while it lives) redraws what the peer changes.
std::unique_ptr<twidgetpeer> makefltkpeer(twidget* widget, Fl_Group* parent, std::weak_ptr<tfltkhost*> host);
// The group a peer holds its children's widgets in, or nullptr.
Fl_Group* fltkgroup(twidgetpeer* peer);
