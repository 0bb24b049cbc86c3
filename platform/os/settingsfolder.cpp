#include "platform/os/settingsfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
}  // namespace

bool issystemfolder(const std::string& folder) {
  // Where packages and make install put programs; root can write there, but
  // settings never belong beside a program in them.
  for (const char* prefix : {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/"})
    if (folder.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string userconfigfolder(const std::string& xdgconfighome, const std::string& home) {
  std::string root = xdgconfighome;
  if (root.empty() || root[0] != '/') root = home.empty() || home[0] != '/' ? std::string() : home + "/.config";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string userconfigfolder() { return userconfigfolder(env("XDG_CONFIG_HOME"), env("HOME")); }

std::string choosesettingsfolder(const std::string& programfolder, const tsettingsenvironment& env) {
  const std::string beside = programfolder + "profile/";
  if (!issystemfolder(programfolder) &&
      (env.isdirectory(beside) ? env.iswritable(beside) : env.iswritable(programfolder)))
    return beside;
  const std::string root = userconfigfolder(env.xdgconfighome, env.home);
  // Without a home there is nowhere better: the save reports the failure.
  if (root.empty()) return beside;
  return root + "/quellix/profile/";
}

std::string choosereadonlysettingsfolder(const std::string& programfolder, const tsettingsenvironment& env) {
  const std::string beside = programfolder + "profile/";
  if (issystemfolder(programfolder) || !env.isdirectory(beside) || env.iswritable(beside)) return {};
  if (env.isreadable && !env.isreadable(beside)) return {};
  return choosesettingsfolder(programfolder, env) == beside ? std::string() : beside;
}

namespace {
tsettingsenvironment realenvironment() {
  tsettingsenvironment e;
  e.xdgconfighome = env("XDG_CONFIG_HOME");
  e.home = env("HOME");
  e.isdirectory = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  // access() answers for this user, and says EROFS on a read-only mount even to root; a
  // folder without any write bit was made read-only on purpose, and is so for root too.
  e.iswritable = [](const std::string& p) {
    struct stat st {};
    return ::access(p.c_str(), W_OK | X_OK) == 0 && ::stat(p.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
  };
  e.isreadable = [](const std::string& p) { return ::access(p.c_str(), R_OK | X_OK) == 0; };
  return e;
}
}  // namespace

std::string settingsfolder(const std::string& programfolder) {
  return choosesettingsfolder(programfolder, realenvironment());
}

std::string readonlysettingsfolder(const std::string& programfolder) {
  return choosereadonlysettingsfolder(programfolder, realenvironment());
}
