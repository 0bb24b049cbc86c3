/*
 * Formats numbers and times as text, cuts text into fields and ends, and finds the program's own
 * path. The program's name and folder both come from getprogrampath, so a path given to
 * setprogrampath changes them too. Lengths are counted in bytes.
 */
#include "util/texthelpers.h"

#include "platform/os/programpath.h"


std::string separatethousands(const std::string& digits) {
  std::string result;
  std::string rest = digits;
  while (!rest.empty()) {
    if (rest.size() <= 3) {
      result = rest + result;
      break;
    }
    // Groups are taken from the right: "1234567" gives ",567", then ",234,567", then "1,234,567".
    // A sign would count as a digit.
    result = "," + rest.substr(rest.size() - 3) + result;
    rest.resize(rest.size() - 3);
  }
  return result;
}

std::string kilobytesinunit(std::int64_t kb, int unit) {
  if (kb < 0) return {};
  if (unit == 1) return separatethousands(std::to_string((kb + 512) / 1024)) + "MB";
  if (unit != 2) return {};
  // Tenths of a GB, rounded to the nearest by adding half of 1048576: 1572864 KB gives 15, shown
  // as "1.5GB".
  const std::int64_t tenths = (kb * 10 + 524288) / 1048576;
  return separatethousands(std::to_string(tenths / 10)) + "." + std::to_string(tenths % 10) + "GB";
}

int splittext(const std::string& text, char delim, tfieldarray& fields, int limit) {
  if (text.find(delim) == std::string::npos) {
    // Only the first field is written here; the others keep what the caller had in them.
    fields[0] = text;
    return 1;
  }
  int count = 0;
  std::size_t pos = 0;
  for (int i = 0; i < 24; ++i) {
    fields[std::size_t(i)].clear();
    std::size_t at = text.find(delim, pos);
    ++count;
    if (at == std::string::npos) {
      fields[std::size_t(i)] = text.substr(pos);
      break;
    }
    fields[std::size_t(i)] = text.substr(pos, at - pos);
    pos = at + 1;
    // The limit is the last index wanted: "a,b,c" with limit 1 fills in "a" and "b" and returns 2.
    if (limit != -1 && i == limit) break;
  }
  return count;
}

std::string getfield(const std::string& text, int n) {
  if (n < 0 || n > 23) return {};
  tfieldarray fields;
  splittext(text, ',', fields, n);
  return fields[std::size_t(n)];
}

thmstext secondstohms(std::int32_t s) {
  if (s < 0) s = 0;
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // 3725 gives "1", "02" and "05"; hours are neither padded nor wrapped at 24.
  return {std::to_string(s / 3600), two((s / 60) % 60), two(s % 60)};
}

std::string lefttext(const std::string& text, int n) {
  if (n <= 0) return {};
  return text.substr(0, std::size_t(n));
}

std::string righttext(const std::string& text, int n) {
  if (n <= 0) return {};
  if (std::size_t(n) >= text.size()) return text;
  return text.substr(text.size() - std::size_t(n));
}

bool inttobool(std::int32_t v) { return v == 1; }
int booltoint(bool b) { return b ? 1 : 0; }

std::string extractbasename(const std::string& path) {
  std::size_t sep = path.find_last_of('/');
  std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  // Searched after the folder is cut off, so a dot in a folder name does not count; "a.tar.gz"
  // gives "a.tar".
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string getprogramname() {
  std::string name = extractbasename(getprogrampath());
  // ASCII lower-casing only: UTF-8 multibyte sequences stay as they are.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return name;
}

std::string getprogramfolder() {
  std::string path = getprogrampath();
  std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

namespace {
std::string& programpathoverride() {
  static std::string p;
  return p;
}
}  // namespace

std::string getprogrampath() {
  // An empty override means none, so setprogrampath with an empty string goes back to the
  // executable's path.
  if (!programpathoverride().empty()) return programpathoverride();
  return executablepath();
}

void setprogrampath(const std::string& path) { programpathoverride() = path; }
