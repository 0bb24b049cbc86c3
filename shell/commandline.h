// The options that print or change something and end the program before any
// window opens. Only an exact first argument counts, as for "/tervo".
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "util/sourceurl.h"

// The exit code when argv[1] is such an option (handled here); -1 for a
// normal start (no argument, "/tervo", or anything else).
int runcommandlineoption(int argc, char** argv, std::ostream& out, std::ostream& err);

// Takes "--source URL" out of the arguments (args keeps argv[0] and the rest,
// so that "/tervo" is still the first argument after it). -1 when the start goes
// on (remote set when a source was given), else the exit code after one line on err.
int takesourceoption(int argc, char** argv, std::vector<char*>& args, tsourceurl& source, bool& remote,
                     std::ostream& err);

// The autostart entry's text for an executable.
std::string autostartentry(const std::string& executable);
// ~/.config/autostart/quellix.desktop (with $XDG_CONFIG_HOME); empty when there is no home.
std::string autostartpath();
