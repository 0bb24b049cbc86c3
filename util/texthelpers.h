// Stateless text functions: gauge value formatting, field splitting, clock
// texts and the names of the running program.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct thmstext {
  std::string hours;    // no leading zeros
  std::string minutes;  // two digits
  std::string seconds;  // two digits
};

using tfieldarray = std::array<std::string, 24>;

std::string separatethousands(const std::string& digits);
// A figure of kilobytes in a bigger unit, rounded: unit 1 "15,242MB", unit 2 "14.9GB" (one
// decimal); empty for a negative figure or another unit.
std::string kilobytesinunit(std::int64_t kb, int unit);
// Cuts text at delim into fields; limit -1 or the index of the last field to fill.
int splittext(const std::string& text, char delim, tfieldarray& fields, int limit);
std::string getfield(const std::string& text, int n);
thmstext secondstohms(std::int32_t s);
std::string lefttext(const std::string& text, int n);
std::string righttext(const std::string& text, int n);
bool inttobool(std::int32_t v);
int booltoint(bool b);
std::string extractbasename(const std::string& path);
// Lower-case base name of the running executable.
std::string getprogramname();
// Folder of the running executable, with its trailing "/".
std::string getprogramfolder();

// The running executable's full path; tests may replace it.
std::string getprogrampath();
void setprogrampath(const std::string& path);
