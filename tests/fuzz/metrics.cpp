// The exporter's text on any bytes: a response is read whole or refused with
// the line that broke it; what is read writes back to a text that reads the
// same; and the remote figures take any response without harm.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/metricsparser.h"
#include "platform/os/remotesystem.h"

namespace {
// Puts each input through two consumers and aborts when a rule breaks. Parser p reads the text; if
// it succeeds, its samples are rebuilt as text, with label values passed through escaped, then
// read by a second parser q and compared in order. The same bytes then go to a tremotesystem,
// whether or not p took them, and its answers are checked.
std::string escaped(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// NaN compares unequal even to itself, so == alone would abort on a NaN sample that was read back
// correctly.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tmetricsparser p;
  if (!p.parse(text)) {
    if (!p.samples().empty() || p.error().rfind("line ", 0) != 0) std::abort();
  } else {
    std::string again;
    char buf[64];
    for (const auto& s : p.samples()) {
      if (s.name.empty()) std::abort();
      // Braces are written even without labels, and the last label keeps its comma, as in
      // a{k="v",} 1, so q has to accept both forms.
      again += s.name + "{";
      for (const auto& [k, v] : s.labels) again += k + "=\"" + escaped(v) + "\",";
      // Seventeen significant digits bring a finite double back exactly; fewer could make the
      // comparison below fail.
      std::snprintf(buf, sizeof buf, "} %.17g\n", s.value);
      again += buf;
    }
    tmetricsparser q;
    if (!q.parse(again) || q.samples().size() != p.samples().size()) std::abort();
    for (std::size_t i = 0; i < p.samples().size(); ++i) {
      const auto &a = p.samples()[i], &b = q.samples()[i];
      if (a.name != b.name || a.labels != b.labels || !same(a.value, b.value)) std::abort();
    }
  }
  tremotesystem sys;
  std::string error;
  // The second round repeats the update on an object that already holds the first round's state.
  for (int round = 0; round < 2; ++round) {
    const bool ok = sys.update(text, error);
    if (ok != sys.known()) std::abort();
    std::int64_t v = 0;
    for (const char* c : {"KERNEL\\CPUUsage", "KERNEL\\Threads", "VMM\\cPageIns", "VMM\\cpgFree", "VMM\\cpgCommit",
                          "VMM\\cpgDiskcache", "VMM\\cpgSwapfileInUse"})
      if (sys.readcounter(c, v) && !ok) std::abort();
    const int cpu = sys.cpuusage();
    if (cpu < -1 || cpu > 100) std::abort();
    tpowerstatus ps;
    if (sys.getpowerstatus(ps) && ps.batterylifepercent > 100 && ps.batterylifepercent != 255) std::abort();
    sys.uptimems();
  }
  return 0;
}
