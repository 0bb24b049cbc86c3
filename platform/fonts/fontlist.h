// The font families a font dialog offers.
#pragma once
#include <string>
#include <vector>

struct tfontfamilyinfo {
  std::string family;
  bool latin = false;  // covers printable ASCII (the forms' "ANSI fonts")
};

// Each family once (a family is Latin when any of its faces is), sorted by
// name without regard to case; families whose name starts with "." (hidden)
// are left out, and with latinonly every family that is not Latin.
std::vector<std::string> fontfamilylist(const std::vector<tfontfamilyinfo>& faces, bool latinonly);

// One entry per installed scalable face, from fontconfig.
std::vector<tfontfamilyinfo> installedfontfaces();
