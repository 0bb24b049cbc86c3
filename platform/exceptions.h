// The platform's error classes, shared by every unit that raises them.
#pragma once
#include <stdexcept>
#include <string>

#define QUELLIX_PLATFORM_ERROR(name)           \
  class name : public std::runtime_error {     \
   public:                                     \
    using std::runtime_error::runtime_error;   \
  }

// A file could not be opened for reading or created for writing.
QUELLIX_PLATFORM_ERROR(EFOpenError);
QUELLIX_PLATFORM_ERROR(EFCreateError);
// A stream ended before the bytes asked for, or refused to take them.
QUELLIX_PLATFORM_ERROR(EReadError);
QUELLIX_PLATFORM_ERROR(EWriteError);
// Data that is not a picture of the expected kind (a clipboard block of the
// wrong format, a malformed file).
QUELLIX_PLATFORM_ERROR(EInvalidGraphic);
// Assign between classes that cannot be converted into each other.
QUELLIX_PLATFORM_ERROR(EConvertError);
// A drawing resource (a pixel store, a canvas, a palette) cannot be created.
QUELLIX_PLATFORM_ERROR(EOutOfResources);
// Memory that was asked for cannot be had.
QUELLIX_PLATFORM_ERROR(EOutOfMemory);

#undef QUELLIX_PLATFORM_ERROR

// The platform's input/output error, with the system's error number.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& what, int code) : std::runtime_error(what), errorcode(code) {}
  int errorcode;
};
