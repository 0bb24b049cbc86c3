// The dialogs build their controls by hand: each made for its form, named
// where it has a name, placed and put on its parent in one step.
#pragma once
#include "platform/ui/form.h"

template <class T>
T* place(tform* form, twincontrol* parent, const char* name, int left, int top, int width, int height) {
  auto* c = new T(form);
  if (name) c->setname(name);
  c->SetBounds(left, top, width, height);
  c->setParent(parent);
  return c;
}
