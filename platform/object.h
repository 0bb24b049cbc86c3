// The root of every object the events name as their sender: drawing objects,
// components and windows alike, so it lies below both the drawing and the
// window rooms.
#pragma once

class tobject {
 public:
  virtual ~tobject() = default;
};
