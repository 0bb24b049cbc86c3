/*
 * Turns the dialog components into calls on the dialog service in use and copies the answers back
 * only after a confirmation, so a cancelled dialog leaves the component's properties as they were.
 * Two text formats are handled around this: colour slots kept as name=value lines, and file
 * filters split into entries and then rewritten for the chooser. The colour dialog reads its slots
 * from the lines, lets the service edit a copy and writes that copy back.
 */
#include "platform/ui/commondialogs.h"

#include <cstdio>
#include <utility>

namespace {
// Folds only a to z, so the locale plays no part and bytes outside ASCII must match exactly.
bool sameletters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Index of the first "name=..." line, or -1 (names compare without regard to case).
int findname(const std::vector<std::string>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The name is everything before the first '=', blanks included: "ColorA =FF" is not found as
    // ColorA.
    std::size_t eq = lines[i].find('=');
    if (eq != std::string::npos && sameletters(std::string_view(lines[i]).substr(0, eq), name)) return int(i);
  }
  return -1;
}

// Hexadecimal digits between optional blanks, at most 32 bits; anything else is no colour.
std::int32_t parsehexcolor(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return nocustomcolor;
  std::uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return nocustomcolor;
    v = v * 16 + std::uint64_t(d);
    // Tested after each digit, so v stays within 36 bits and cannot wrap, however long the text
    // is.
    if (v > 0xFFFFFFFFull) return nocustomcolor;
  }
  // FFFFFFFF comes out as -1, which is nocustomcolor: an empty slot written by setcustomcolorslots
  // reads back as empty this way.
  return std::int32_t(std::uint32_t(v));
}

std::string trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::vector<tfilefilter> parsefilefilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  // The test is <= so that a '|' at the very end still yields a last, empty part; i then becomes
  // size() + 1 and ends the loop.
  while (i <= filter.size()) {
    std::size_t bar = filter.find('|', i);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(i, bar - i));
    i = bar + 1;
  }
  std::vector<tfilefilter> out;
  // Parts are taken in pairs; an odd one left at the end is ignored.
  for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
    tfilefilter f;
    f.description = parts[k];
    const std::string& pats = parts[k + 1];
    std::size_t j = 0;
    while (j <= pats.size()) {
      std::size_t semi = pats.find(';', j);
      if (semi == std::string::npos) semi = pats.size();
      std::string p = trimmed(pats.substr(j, semi - j));
      if (!p.empty()) f.patterns.push_back(p);
      j = semi + 1;
    }
    if (f.patterns.empty()) continue;
    // "|*.a;*.b" is described by its own pattern text, "*.a;*.b".
    if (f.description.empty()) f.description = pats;
    out.push_back(std::move(f));
  }
  return out;
}

std::string choosertypefilter(const std::vector<tfilefilter>& filters) {
  std::string out;
  for (const tfilefilter& f : filters) {
    std::string pattern, listed;
    for (std::size_t i = 0; i < f.patterns.size(); ++i) {
      std::string p = f.patterns[i] == "*.*" ? "*" : f.patterns[i];
      pattern += (i ? "," : "") + p;
      listed += (i ? ";" : "") + f.patterns[i];
    }
    if (f.patterns.size() > 1) pattern = "{" + pattern + "}";
    std::string description = f.description;
    // The tail is built from the patterns as given, not as rewritten, to compare with the
    // description. "All(*.*)" ends in "(*.*)", loses it and comes out as "All(*)"; plain "All"
    // comes out as "All (*)".
    std::string tail = "(" + listed + ")";
    bool showsitself = description.size() >= tail.size() &&
                       description.compare(description.size() - tail.size(), tail.size(), tail) == 0;
    if (showsitself) description.erase(description.size() - tail.size());
    // The chooser reads the pattern from the first "(" to the last ")": no others may stand before it.
    for (char& c : description) {
      if (c == '(') c = '[';
      if (c == ')') c = ']';
      // A tab separates entries in the result, so one inside a description would split its entry.
      if (c == '\t') c = ' ';
    }
    if (!out.empty()) out += '\t';
    out += description + (showsitself ? "" : " ") + "(" + pattern + ")";
  }
  return out;
}

namespace {
tdialogservice* installedservice = nullptr;
}
// The FLTK dialogs (platform/x11/dialogservice_x11.cpp).
tdialogservice& realdialogservice();

tdialogservice& dialogservice() { return installedservice ? *installedservice : realdialogservice(); }
tdialogservice* setdialogservice(tdialogservice* service) { return std::exchange(installedservice, service); }

tcolordialog::tcolordialog(tcomponent* owner) : tcomponent(owner) {}

std::string tcolordialog::slotname(int i) { return std::string("Color") + char('A' + i); }

tcustomcolors tcolordialog::customcolorslots() const {
  tcustomcolors slots;
  for (int i = 0; i < customcolorcount; ++i) {
    int at = findname(CustomColors, slotname(i));
    // findname matches only names of the same length as slotname(i), so the value starts one past
    // that length: at 7 in "ColorA=FF".
    slots[std::size_t(i)] =
        at < 0 ? nocustomcolor : parsehexcolor(std::string_view(CustomColors[std::size_t(at)]).substr(slotname(i).size() + 1));
  }
  return slots;
}

void tcolordialog::setcustomcolorslots(const tcustomcolors& slots) {
  for (int i = 0; i < customcolorcount; ++i) {
    char hex[16];
    // The width pads but does not cut: 255 becomes 0000FF, and nocustomcolor becomes the eight
    // digits FFFFFFFF.
    std::snprintf(hex, sizeof hex, "%06X", unsigned(std::uint32_t(slots[std::size_t(i)])));
    std::string line = slotname(i) + "=" + hex;
    int at = findname(CustomColors, slotname(i));
    if (at < 0)
      CustomColors.push_back(std::move(line));
    else
      CustomColors[std::size_t(at)] = std::move(line);
  }
}

bool tcolordialog::Execute() {
  tcolor c = Color;
  tcustomcolors slots = customcolorslots();
  if (!dialogservice().choosecolor(c, slots)) return false;
  Color = c;
  setcustomcolorslots(slots);
  return true;
}

tfontdialog::tfontdialog(tcomponent* owner) : tcomponent(owner) {}

bool tfontdialog::Execute() {
  // A positive height is a cell height and reads as a negative size: offer its magnitude.
  int size = Font.Size();
  // Zero has no magnitude to offer and falls back to 9, the default of tfontchoice; -12 is offered
  // as 12.
  if (size <= 0) size = size < 0 ? -size : 9;
  tfontchoice choice{Font.Name(), size, Font.Style()};
  if (!dialogservice().choosefont(choice, AnsiOnly)) return false;
  Font.setName(choice.name);
  Font.setSize(choice.size);
  Font.setStyle(choice.style);
  return true;
}

topendialog::topendialog(tcomponent* owner) : tcomponent(owner) {}

bool topendialog::Execute() {
  topenfilerequest request{Title, Filter, FilterIndex, InitialDir, FileName};
  // The service writes to this copy, and FileName follows only on success. The filter index goes
  // in by value, so FilterIndex stays as it was.
  std::string name = FileName;
  if (!dialogservice().openfile(request, name)) return false;
  FileName = name;
  return true;
}
