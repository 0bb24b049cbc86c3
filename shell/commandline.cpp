/*
 * Answers the options that do one job and end the program, and takes --source out of the arguments
 * for a start that goes on. Both entry functions return -1 when the start should continue,
 * otherwise an exit code: 0 for done, 1 when the autostart job failed, 2 for wrong usage. Each
 * looks for its option in the first argument alone, so one further back is not seen.
 */
#include "shell/commandline.h"

#include <cctype>
#include <ostream>
#include <string>

#include "platform/os/files.h"
#include "platform/os/programpath.h"
#include "platform/os/settingsfolder.h"

#ifndef QUELLIX_VERSION
#define QUELLIX_VERSION "0"
#endif

namespace {

constexpr const char* usagetext =
    "Usage: quellix [--source URL] [/tervo] [-iconic]\n"
    "       quellix --autostart on|off\n"
    "       quellix --help | --version\n"
    "\n"
    "A strip of gauge panels on the desktop: frame rate, uptime, battery, CPU load,\n"
    "page faults, threads, free resources, allocated memory, swap in use, free\n"
    "memory and disk cache. Right-click the strip for its menu; F1 opens the help.\n"
    "\n"
    "  --source URL      show another machine's figures, read from its Prometheus\n"
    "                    node exporter: http://host:port/metrics, https://..., or\n"
    "                    host:port alone (http://host:port/metrics)\n"
    "  /tervo            draw into the surface host's shared block (tervohost)\n"
    "  -iconic           start hidden in the notification area (also --iconic)\n"
    "  --autostart on    start Quellix when you log in (XDG autostart entry)\n"
    "  --autostart off   stop starting it at login\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Only one copy runs per executable name, source and user (on any display); a\n"
    "second one ends at once.\n"
    "\n"
    "Environment: VANTOR_NAMESPACE (the family's block names), XDG_CONFIG_HOME\n"
    "(the settings folder of an installed copy).\n";

// Exec= of a desktop entry: quoted when it holds anything but plain path characters.
std::string execfield(const std::string& path) {
  // An empty path counts as not plain and comes out as a pair of quotes.
  bool plain = !path.empty();
  // The cast matters: isalnum() is undefined for the negative char values that UTF-8 bytes can
  // have.
  for (char c : path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+'))
      plain = false;
  if (plain) return path;
  // A space needs just the quotes: /opt/my app becomes "/opt/my app". A dollar sign gains two
  // backslashes in the file: /opt/a$b becomes "/opt/a\\$b".
  std::string quoted = "\"";
  for (char c : path) {
    // Inside quotes ", `, $ and \ take a backslash; the entry's own string
    // escaping then doubles every backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    quoted += c;
  }
  return quoted + "\"";
}

// Anything but on is taken as off, so runcommandlineoption() must refuse other words first.
int autostart(const std::string& mode, std::ostream& out, std::ostream& err) {
  const std::string path = autostartpath();
  if (path.empty()) {
    err << "quellix: cannot find your configuration folder (neither XDG_CONFIG_HOME nor HOME is set)\n";
    return 1;
  }
  if (mode == "on") {
    const std::string exe = executablepath();
    if (exe.empty()) {
      err << "quellix: cannot tell where this program lives\n";
      return 1;
    }
    const std::string folder = path.substr(0, path.find_last_of('/'));
    try {
      // Thrown so that replacefile() is not tried without its folder and both failures end in one
      // message.
      if (!forcedirectories(folder)) throw EFCreateError("cannot create the folder " + folder);
      replacefile(path, autostartentry(exe));
    } catch (const std::exception& e) {
      err << "quellix: cannot write " << path << ": " << e.what() << "\n";
      return 1;
    }
    out << "Quellix will start when you log in: wrote " << path << "\n";
    return 0;
  }
  // Asked before the removal, since afterwards it could no longer be told; it only chooses the
  // message.
  const bool existed = fileexists(path);
  if (!deletefile(path)) {
    err << "quellix: cannot remove " << path << "\n";
    return 1;
  }
  out << (existed ? "Quellix will no longer start when you log in: removed " + path
                  : "Quellix was not set to start when you log in (" + path + " does not exist)")
      << "\n";
  return 0;
}

}  // namespace

std::string autostartentry(const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quellix\n"
         "Comment=System monitor strip on the desktop\n"
         "Exec=" + execfield(executable) + "\n"
         "Icon=quellix\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// Empty when there is no configuration folder; autostart() tests for that before it uses the path.
std::string autostartpath() {
  const std::string config = userconfigfolder();
  return config.empty() ? std::string() : config + "/autostart/quellix.desktop";
}

int takesourceoption(int argc, char** argv, std::vector<char*>& args, tsourceurl& source, bool& remote,
                     std::ostream& err) {
  // The pointers are copied, not the strings, and the closing null keeps the list in argv's form.
  // With --source box:9100 -iconic the list ends as program, -iconic, null; after a usage error it
  // still holds everything.
  args.assign(argv, argv + argc);
  args.push_back(nullptr);
  remote = false;
  if (argc < 2 || std::string(argv[1]) != "--source") return -1;
  if (argc < 3 || argv[2][0] == '\0') {
    err << "quellix: --source wants a URL (http://host:port/metrics) or host:port\n";
    return 2;
  }
  std::string why;
  if (!parsesourceurl(argv[2], source, why)) {
    err << "quellix: --source " << argv[2] << ": " << why << "\n";
    return 2;
  }
  // Set only once the URL has parsed, so a caller may use source exactly when remote is true.
  remote = true;
  args.erase(args.begin() + 1, args.begin() + 3);
  return -1;
}

int runcommandlineoption(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) return -1;
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    out << usagetext;
    return 0;
  }
  if (first == "--version") {
    out << "quellix " << QUELLIX_VERSION << "\n";
    return 0;
  }
  if (first == "--autostart") {
    // A missing word becomes an empty one, so it gets the same usage error, without the quoted
    // part.
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode != "on" && mode != "off") {
      err << "quellix: --autostart wants on or off" << (mode.empty() ? "" : ", not \"" + mode + "\"") << "\n"
          << "Usage: quellix --autostart on|off\n";
      return 2;
    }
    return autostart(mode, out, err);
  }
  return -1;
}
