#include "tools/tervohost/hostoptions.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr long long mostpixels = 32767;

// A whole decimal number and nothing else.
bool tonumber(const std::string& s, long long low, long long high, long long& v) {
  if (s.empty() || s.size() > 20) return false;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (std::size_t j = i; j < s.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == 0 && v >= low && v <= high;
}

// Digits from at, as XParseGeometry's ReadInteger takes them: an optional sign, then at least one digit.
bool readinteger(const std::string& s, std::size_t& at, long long& v) {
  std::size_t i = at;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t digits = i;
  v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + (s[i++] - '0');
    if (v > mostpixels) return false;
  }
  if (i == digits) return false;
  if (negative) v = -v;
  at = i;
  return true;
}

// "+N" or "-N": the offset and whether it counts from the far edge.
bool readoffset(const std::string& s, std::size_t& at, int& offset, bool& fromfar) {
  if (at >= s.size() || (s[at] != '+' && s[at] != '-')) return false;
  fromfar = s[at++] == '-';
  long long v = 0;
  if (!readinteger(s, at, v)) return false;
  offset = int(fromfar ? -v : v);
  return true;
}

}  // namespace

trect tgeometry::place(int screenwidth, int screenheight) const {
  // As XWMGeometry places a window without a border: a negative offset is
  // added to the far edge.
  int left = fromright ? screenwidth - width + x : x;
  int top = frombottom ? screenheight - height + y : y;
  return {left, top, left + width, top + height};
}

bool parsegeometry(const std::string& text, tgeometry& g) {
  std::size_t at = text.rfind('=', 0) == 0 ? 1 : 0;
  long long w = 0, h = 0;
  tgeometry r;
  // Unsigned sizes: a sign belongs to the offsets only.
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) || !readinteger(text, at, w)) return false;
  if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
  ++at;
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) || !readinteger(text, at, h)) return false;
  if (w <= 0 || h <= 0) return false;
  r.width = int(w);
  r.height = int(h);
  if (!readoffset(text, at, r.x, r.fromright) || !readoffset(text, at, r.y, r.frombottom) || at != text.size())
    return false;
  g = r;
  return true;
}

std::string parsehostoptions(const std::vector<std::string>& args, thostoptions& o) {
  o = thostoptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return "";
    }
    if (a == "--print") {
      o.print = true;
      continue;
    }
    if (a != "--client" && a != "--geometry" && a != "--interval") return "unknown argument \"" + a + "\"";
    if (i + 1 >= args.size()) return a + " needs a value";
    const std::string& v = args[++i];
    if (a == "--client") {
      auto eq = v.find('=');
      long long id = 0;
      if (eq == std::string::npos || !tonumber(v.substr(0, eq), 0, 0xFFFFFFFFll, id) || eq + 1 == v.size())
        return "--client wants ID=NAME, got \"" + v + "\"";
      o.clients[std::uint32_t(id)] = v.substr(eq + 1);
    } else if (a == "--geometry") {
      if (!parsegeometry(v, o.place)) return "--geometry wants WxH+X+Y, got \"" + v + "\"";
      o.geometry = true;
    } else {
      long long ms = 0;
      if (!tonumber(v, 1, 10000, ms)) return "--interval wants 1 to 10000, got \"" + v + "\"";
      o.interval = int(ms);
    }
  }
  if (o.clients.empty()) o.clients[0] = "Quellix";
  return "";
}
