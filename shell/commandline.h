// The options that print or change something and end the program before any
// window opens. Only an exact first argument counts, as for "/tervo".
#pragma once
#include <iosfwd>
#include <string>

// The exit code when argv[1] is such an option (handled here); -1 for a
// normal start (no argument, "/tervo", or anything else).
int runcommandlineoption(int argc, char** argv, std::ostream& out, std::ostream& err);

// The autostart entry's text for an executable.
std::string autostartentry(const std::string& executable);
// ~/.config/autostart/quellix.desktop (with $XDG_CONFIG_HOME); empty when there is no home.
std::string autostartpath();
