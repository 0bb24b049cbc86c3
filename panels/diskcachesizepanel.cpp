/*
 * Shows the disk cache counter in kilobytes; on NT it has no source and reads as unknown.
 * UpdateReading compares a fresh reading with the FPosition that Paint stored last, and Paint then
 * takes its own reading.
 */
#include "panels/diskcachesizepanel.h"

namespace {
constexpr const char* cachecounter = "VMM\\cpgDiskcache";
}

tdiskcachesizepanel::tdiskcachesizepanel(tcomponent* owner) : tmonitorpanel(owner) {
  if (!isntsystem()) StartSource();
  FTitle = "VCache";
  FMax = 0x8000000;
  FTitleColor = FChosenTitleColor = clNavy;
}

tdiskcachesizepanel::~tdiskcachesizepanel() {
  if (!isntsystem()) StopSource();
}

void tdiskcachesizepanel::StartSource() { keys.start({cachecounter}); }

void tdiskcachesizepanel::StopSource() { keys.stop({cachecounter}); }

std::int64_t tdiskcachesizepanel::ReadSource() {
  if (isntsystem()) return unknownbytes;
  std::int64_t v = 0;
  return keys.read(cachecounter, v) ? v : unknownbytes;
}

void tdiskcachesizepanel::UpdateReading() {
  if (!Visible()) return;
  // Compared in whole kilobytes: a change from 1500 to 2000 bytes stays at 1 and causes no update.
  if (kilobytes(ReadSource()) != FPosition) tmonitorpanel::UpdateReading();
}

void tdiskcachesizepanel::Paint() {
  FPosition = kilobytes(ReadSource());
  setkilobytevalue(isntsystem() ? -1 : FPosition, "Unknown");
  tmonitorpanel::Paint();
}
