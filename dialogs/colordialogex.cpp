/*
 * Reads the custom colours in Loaded and writes them back one per line. Three flags link the
 * steps: a failed read sets unreadable_, an accepted Execute sets confirmed_, and savecustomcolors
 * writes nothing when the first stands without the second. The destructor saves only if saved_
 * shows that nobody has tried yet.
 */
#include "dialogs/colordialogex.h"

#include <cstdio>

#include "platform/os/files.h"
#include "util/profiler.h"

tcolordialogex::tcolordialogex(tcomponent* owner) : tcolordialog(owner) {}

tcolordialogex::~tcolordialogex() {
  if (saved_) return;
  try {
    savecustomcolors();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quellix: custom colours not saved: %s\n", e.what());
  }
}

void tcolordialogex::savecustomcolors() {
  // Tried once: a failure is told once, by whoever asked.
  saved_ = true;
  if (unreadable_ && !confirmed_) return;
  std::string content;
  for (const std::string& line : CustomColors) content += line + "\r\n";  // the profile files' line ends
  replacefile(customcolorfile(), content);
}

std::string tcolordialogex::customcolorfile() const { return tprofiler::profilepath("customcolors_" + name()); }

void tcolordialogex::Loaded() {
  tcolordialog::Loaded();
  std::string file = customcolorfile();
  // Keeps the trailing slash: "a/b/customcolors_x" gives the folder "a/b/". The name must be set
  // by now, as it is part of the path.
  std::size_t sep = file.find_last_of('/');
  if (sep != std::string::npos) forcedirectories(file.substr(0, sep + 1));
  std::string content;
  try {
    if (tprofiler::readsettingsfile("customcolors_" + name(), content)) CustomColors = tprofiler::splitlines(content);
  } catch (const std::exception& e) {
    unreadable_ = true;
    std::fprintf(stderr, "quellix: custom colours not read: %s\n", e.what());
  }
}

bool tcolordialogex::Execute() {
  if (!tcolordialog::Execute()) return false;
  confirmed_ = true;
  return true;
}
