// Exceptions of the bitmap library. Every one carries the same message,
// "encounted error."; the class tells what went wrong. The platform's
// EOutOfResources, EOutOfMemory and EInvalidGraphic are raised with it too.
#pragma once
#include <stdexcept>

inline constexpr const char* dibErrorMessage = "encounted error.";

#define QUELLIX_DIB_EXCEPTION(name)                             \
  class name : public std::runtime_error {                      \
   public:                                                      \
    name() : std::runtime_error(dibErrorMessage) {}             \
  };

QUELLIX_DIB_EXCEPTION(EtbitmapexInvalidDIB)
QUELLIX_DIB_EXCEPTION(EtbitmapexInvalidDIBFile)
QUELLIX_DIB_EXCEPTION(EtbitmapexInvalidDIBPara)
QUELLIX_DIB_EXCEPTION(EtbitmapexBadDIBType)
QUELLIX_DIB_EXCEPTION(EtbitmapexPixelPositionRange)
QUELLIX_DIB_EXCEPTION(EtbitmapexInvalidPalette)
QUELLIX_DIB_EXCEPTION(EtbitmapexCompressionFailed)

// An image too large for the high-quality colour reduction.
QUELLIX_DIB_EXCEPTION(ERangeError)

#undef QUELLIX_DIB_EXCEPTION
