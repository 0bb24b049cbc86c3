// Mixing of two pictures of the same size, pixel by pixel.
#pragma once

class tbitmap;

// a := a x (1 - r) + b x r for red, green and blue of every pixel (with
// r = 0.5 every channel becomes (a + b) div 2). Pictures of 8 bits or fewer
// per pixel are mixed in 24 bits and come back as 8-bit pictures. False, and
// a unchanged, when the sizes differ.
bool mixhalftone(tbitmap& a, tbitmap& b, double r);
