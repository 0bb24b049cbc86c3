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

// A number from at, as XParseGeometry reads one: an optional sign, then
// digits, none of them needed (a lone sign is 0). False beyond 32767, which no
// X coordinate or size reaches.
bool readinteger(const std::string& s, std::size_t& at, long long& v) {
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
  v = 0;
  for (; at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); ++at)
    if ((v = v * 10 + (s[at] - '0')) > mostpixels) return false;
  if (negative) v = -v;
  return true;
}

// A number that must take at least one character.
bool readfield(const std::string& s, std::size_t& at, long long& v) {
  std::size_t from = at;
  return readinteger(s, at, v) && at != from;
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
  // XParseGeometry's steps, with every part required.
  std::size_t at = text.rfind('=', 0) == 0 ? 1 : 0;
  long long w = 0, h = 0, x = 0, y = 0;
  if (at >= text.size() || text[at] == '+' || text[at] == '-' || text[at] == 'x' || !readfield(text, at, w))
    return false;
  if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
  ++at;
  if (!readfield(text, at, h) || w < 1 || h < 1) return false;
  tgeometry r;
  r.width = int(w);
  r.height = int(h);
  if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
  r.fromright = text[at++] == '-';
  if (!readfield(text, at, x)) return false;
  if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
  r.frombottom = text[at++] == '-';
  if (!readfield(text, at, y) || at != text.size()) return false;
  r.x = int(r.fromright ? -x : x);
  r.y = int(r.frombottom ? -y : y);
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
