/*
 * Turns a metrics response into samples in one pass. parse cuts the text into lines, skips blank
 * and comment lines and hands the others to parseline, which walks the line with one index that
 * the small helpers move past what they accept. One bad line discards the samples gathered before
 * it, so a caller gets a whole response or none. Lookups scan the samples in order, and the
 * pointers they return hold only until the next parse.
 */
#include "platform/os/metricsparser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool namestart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool namechar(char c) { return namestart(c) || (c >= '0' && c <= '9'); }
bool blank(char c) { return c == ' ' || c == '\t'; }

void skipblanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && blank(s[i])) ++i;
}

// A metric or label name at i; empty when there is none. Label names take no colon,
// but a scraper that accepts one loses nothing.
std::string_view takename(std::string_view s, std::size_t& i) {
  // When the character at i cannot start a name, i stays put and the view is empty, which callers
  // report as a missing name.
  const std::size_t start = i;
  if (i < s.size() && namestart(s[i]))
    while (++i < s.size() && namechar(s[i])) {
    }
  return s.substr(start, i - start);
}

// The exporter writes Go's float texts: digits with exponents, "NaN", "+Inf", "-Inf".
bool parsefloat(std::string_view t, double& v) {
  if (t.empty()) return false;
  bool negative = false;
  std::string_view body = t;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // Ignores case by setting bit 0x20, which turns an upper-case letter into its lower-case form,
  // so word must be given in lower case.
  auto is = [&](std::string_view word) {
    if (body.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((body[i] | 0x20) != word[i]) return false;
    return true;
  };
  if (is("inf") || is("infinity")) {
    v = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (is("nan")) {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // One sign is already taken off. from_chars accepts a minus of its own, so without this test
  // "+-5" would pass as -5.
  if (body.empty() || body[0] == '+' || body[0] == '-') return false;
  double r = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), r);
  // Out of range: the exporter's text is still the format; the figure is the nearest one.
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves r unchanged when out of range, so the exponent's sign decides: 1e-400
    // becomes 0 and 1e400 infinity.
    bool tiny = false;
    for (const char* p = body.data(); p < end; ++p)
      if ((*p | 0x20) == 'e') tiny = p + 1 < end && p[1] == '-';
    r = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return false;
  }
  // from_chars stops at the first character it cannot use; "1.5x" is refused here.
  if (end != body.data() + body.size()) return false;
  v = negative ? -r : r;
  return true;
}

}  // namespace

// Repeated labels are not refused when parsing; the first one wins here.
const std::string* tmetricsparser::tsample::label(std::string_view key) const {
  for (const auto& [k, v] : labels)
    if (k == key) return &v;
  return nullptr;
}

const tmetricsparser::tsample* tmetricsparser::find(std::string_view name) const {
  for (const tsample& s : samples_)
    if (s.name == name) return &s;
  return nullptr;
}

bool tmetricsparser::value(std::string_view name, double& v) const {
  const tsample* s = find(name);
  if (!s) return false;
  v = s->value;
  return true;
}

bool tmetricsparser::parseline(std::string_view line, tsample& s, std::string& why) {
  std::size_t i = 0;
  std::string_view name = takename(line, i);
  if (name.empty()) {
    why = "no metric name";
    return false;
  }
  s.name.assign(name);
  s.labels.clear();
  std::size_t mark = i;
  skipblanks(line, i);
  // Records whether a blank followed the name. Without it "up-1" would read as the name up with
  // the value -1.
  bool blanked = i > mark;
  if (i < line.size() && line[i] == '{') {
    ++i;
    for (;;) {
      skipblanks(line, i);
      // Testing for the brace before each label lets both "{}" and a trailing comma, as in
      // {a="1",}, through.
      if (i < line.size() && line[i] == '}') {
        ++i;
        break;
      }
      std::string_view key = takename(line, i);
      if (key.empty()) {
        why = "a label without a name";
        return false;
      }
      skipblanks(line, i);
      if (i >= line.size() || line[i] != '=') {
        why = "no \"=\" after the label " + std::string(key);
        return false;
      }
      ++i;
      skipblanks(line, i);
      if (i >= line.size() || line[i] != '"') {
        why = "the label " + std::string(key) + " has no quoted value";
        return false;
      }
      ++i;
      std::string value;
      bool closed = false;
      // Inside the quotes braces, commas and blanks are plain text; only a quote or a backslash is
      // special.
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          // A backslash that ends the line leaves closed false, so it is reported as an unclosed
          // value.
          if (i >= line.size()) break;
          char e = line[i++];
          if (e == 'n') value += '\n';
          else if (e == '\\' || e == '"') value += e;
          else {
            why = "an unknown escape in the label " + std::string(key);
            return false;
          }
        } else {
          value += c;
        }
      }
      if (!closed) {
        why = "the value of the label " + std::string(key) + " is not closed";
        return false;
      }
      s.labels.emplace_back(std::string(key), std::move(value));
      skipblanks(line, i);
      if (i < line.size() && line[i] == ',') {
        ++i;
        continue;
      }
      if (i < line.size() && line[i] == '}') {
        ++i;
        break;
      }
      why = "no \",\" or \"}\" after the label " + std::string(key);
      return false;
    }
    // With labels, the blank that counts is the one after the closing brace, so the earlier
    // finding is replaced.
    mark = i;
    skipblanks(line, i);
    blanked = i > mark;
  }
  if (i >= line.size() || !blanked) {
    why = i >= line.size() ? "no value" : "no blank before the value";
    return false;
  }
  std::size_t start = i;
  while (i < line.size() && !blank(line[i])) ++i;
  if (!parsefloat(line.substr(start, i - start), s.value)) {
    why = start == i ? "no value" : "the value \"" + std::string(line.substr(start, std::min<std::size_t>(i - start, 40))) + "\" is not a number";
    return false;
  }
  skipblanks(line, i);
  // The timestamp is checked for form only and then dropped; a sample does not keep it.
  if (i < line.size()) {
    // A timestamp in milliseconds: whole, signed.
    std::size_t t = i;
    if (line[t] == '-' || line[t] == '+') ++t;
    std::size_t digits = t;
    while (t < line.size() && line[t] >= '0' && line[t] <= '9') ++t;
    std::size_t end = t;
    skipblanks(line, t);
    // A lone sign has no digits, and "12 x" leaves text behind; both are refused.
    if (digits == end || t != line.size()) {
      why = "something after the value that is not a timestamp";
      return false;
    }
  }
  return true;
}

bool tmetricsparser::parse(std::string_view text) {
  samples_.clear();
  error_.clear();
  std::size_t at = 0, number = 0;
  tsample s;
  while (at < text.size()) {
    std::size_t eol = text.find('\n', at);
    // A last line without a newline is still read; at then passes the end and stops the loop.
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(at, eol - at);
    at = eol + 1;
    // Skipped lines count too, so the number in the error matches the response as served.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t i = 0;
    skipblanks(line, i);
    if (i == line.size() || line[i] == '#') continue;
    std::string why;
    // Comment lines were skipped above, so a NUL is refused only in a sample line.
    if (line.find('\0') != std::string_view::npos) {
      why = "a NUL byte";
    } else if (parseline(line.substr(i), s, why)) {
      samples_.push_back(std::move(s));
      // The move leaves s with unspecified contents, so the next line starts from a fresh sample.
      s = tsample();
      continue;
    }
    samples_.clear();
    error_ = "line " + std::to_string(number) + ": " + why;
    return false;
  }
  return true;
}
