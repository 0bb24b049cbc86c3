// Conversions between the pixel formats of a DIB: expansions to more bits per
// pixel, masks to 1 bit, and the colour reductions to 4 and 8 bits.
//
// Each routine reads one descriptor and fills another with a copy of it over a
// new pixel mapping; rows stay in storage order. A source of the wrong bit count
// or compression raises EtbitmapexBadDIBType. The caller owns both mappings.
//
// The colour reductions split the colour set recursively, always on the channel
// of the largest weighted variance (red x3, green x4, blue x2; ties go to red,
// then green), at the channel's mean; values at or below the mean go to the
// lower part, and the upper part is split first, so it gets the lower palette
// indexes. Means, variances and the threshold tests are computed exactly, in
// integers: the sums are exact, the variances are compared as
// n*sum(v^2) - sum(v)^2, and palette entries are the means rounded to the
// nearest integer with halves to even. That is what extended-precision
// arithmetic gives, except that exact ties are always recognised as ties.
#pragma once
#include <cstdint>

#include "surface/internaldib.h"

void Convert1BitRGBTo4BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert1BitRGBTo8BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert4BitRGBTo8BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert1BitRGBToTrueColor(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert4BitRGBToTrueColor(const TDIBDescriptor& Source, TDIBDescriptor& Result);
void Convert8BitRGBToTrueColor(const TDIBDescriptor& Source, TDIBDescriptor& Result);

// MaskColor is 0x00BBGGRR: pixels of exactly that colour become 1, all others 0.
void ConvertTrueColorTo1BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result, std::uint32_t MaskColor);
void Convert8BitRGBTo1BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result, std::uint32_t MaskColor);
void Convert4BitRGBTo1BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result, std::uint32_t MaskColor);

// The reductions call ProgressCallback (when not null) once per leaf of the
// split: 256 times to 8 bits, 16 times to 4 bits.
void Convert8BitRGBTo4BitRGB(const TDIBDescriptor& Source, TDIBDescriptor& Result,
                             tdibprogress ProgressCallback, void* ProgressArgument);
// High: variance split of the image's colours (at most 40 000 001 pixels, else ERangeError).
void ConvertTrueColorTo8BitRGBHigh(const TDIBDescriptor& Source, TDIBDescriptor& Result,
                                   tdibprogress ProgressCallback, void* ProgressArgument);
void ConvertTrueColorTo4BitRGBHigh(const TDIBDescriptor& Source, TDIBDescriptor& Result,
                                   tdibprogress ProgressCallback, void* ProgressArgument);
// Low: split of a 5-6-5 histogram of the image.
void ConvertTrueColorTo8BitRGBLow(const TDIBDescriptor& Source, TDIBDescriptor& Result,
                                  tdibprogress ProgressCallback, void* ProgressArgument);
void ConvertTrueColorTo4BitRGBLow(const TDIBDescriptor& Source, TDIBDescriptor& Result,
                                  tdibprogress ProgressCallback, void* ProgressArgument);
