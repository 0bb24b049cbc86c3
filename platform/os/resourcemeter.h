// The resource meter of the Windows 95 line: the free share of system, GDI and
// USER resources. It has no counterpart on this platform; the simulated
// system provides one for tests.
#pragma once
#include <cstdint>
#include <memory>

constexpr std::int32_t GFSR_SYSTEMRESOURCES = 0, GFSR_GDIRESOURCES = 1, GFSR_USERRESOURCES = 2;

// One loaded reference to the library; destroying it frees the reference.
class tresourcemeter {
 public:
  virtual ~tresourcemeter() = default;
  // Whether the library exports "_MyGetFreeSystemResources32@4".
  virtual bool hasentry() = 0;
  // Free share of the resource kind, in whole percent.
  virtual std::int32_t getfreesystemresources(std::int32_t kind) = 0;
};

// Loads the library through the system in use; nullptr when it is absent.
std::unique_ptr<tresourcemeter> loadresourcemeter();
