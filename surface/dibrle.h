// Run-length encoding of 4- and 8-bit DIBs (BI_RLE4, BI_RLE8).
//
// The encoders are a four-state machine (empty, single, run, literal) that never
// writes a delta and refuses, with EtbitmapexCompressionFailed, an encoding that
// would not fit in the uncompressed size of the image.
//
// The decoders follow the published format and never read or write outside the
// data (ImageSize bytes) or the image. A command that goes past the right edge
// of the image raises EtbitmapexInvalidDIB, except within the row's padding (up
// to its stride of 4-byte units): some writers encode every row to its stride,
// and those padding pixels are dropped. When the data ends without an
// end-of-bitmap escape, the end of the data is taken as the end of the bitmap
// (pixels not reached stay 0), as long as it ends between two commands; a
// command cut short by the end of the data (a delta without its offsets, an
// absolute run without all its pixels) raises EtbitmapexInvalidDIB.
#pragma once
#include "surface/internaldib.h"

// Each fills Result with a copy of Source's descriptor over a new mapping.
// A source of another bit count or compression raises EtbitmapexBadDIBType.
void Convert8BitRGBTo8BitRLE(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert4BitRGBTo4BitRLE(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert8BitRLETo8BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert4BitRLETo4BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result);
