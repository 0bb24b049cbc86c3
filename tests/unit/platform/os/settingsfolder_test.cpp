#include "platform/os/settingsfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct tcase {
  const char* what;
  std::set<std::string> directories, writable;
  std::string xdg, home, expected;
};

TEST(SettingsFolder, PortableCopyKeepsProfileBesideTheProgramInstalledOneUsesTheUsersConfig) {
  const std::string prog = "/opt/q/";
  const tcase cases[] = {
      {"profile folder exists and is writable", {"/opt/q/profile/"}, {"/opt/q/profile/"}, "", "/home/u",
       "/opt/q/profile/"},
      {"no profile folder yet, program folder writable", {}, {"/opt/q/"}, "", "/home/u", "/opt/q/profile/"},
      {"installed: program folder read-only", {}, {}, "", "/home/u", "/home/u/.config/quellix/profile/"},
      {"profile folder exists but read-only, even in a writable folder", {"/opt/q/profile/"}, {"/opt/q/"}, "",
       "/home/u", "/home/u/.config/quellix/profile/"},
      {"XDG_CONFIG_HOME wins over HOME", {}, {}, "/cfg", "/home/u", "/cfg/quellix/profile/"},
      {"a relative XDG_CONFIG_HOME is ignored", {}, {}, "cfg", "/home/u", "/home/u/.config/quellix/profile/"},
      {"trailing slashes are not doubled", {}, {}, "/cfg//", "", "/cfg/quellix/profile/"},
      {"no home at all: beside the program, where the save reports its failure", {}, {}, "", "",
       "/opt/q/profile/"},
  };
  for (const auto& c : cases) {
    tsettingsenvironment env;
    env.xdgconfighome = c.xdg;
    env.home = c.home;
    env.isdirectory = [&](const std::string& p) { return c.directories.count(p) > 0; };
    env.iswritable = [&](const std::string& p) { return c.writable.count(p) > 0; };
    EXPECT_EQ(choosesettingsfolder(prog, env), c.expected) << c.what;
  }
}

TEST(SettingsFolder, ASystemFolderNeverHoldsSettingsEvenWhenWritable) {
  tsettingsenvironment env;
  env.home = "/root";
  env.isdirectory = [](const std::string&) { return true; };
  env.iswritable = [](const std::string&) { return true; };  // root
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/", "/usr/games/"})
    EXPECT_EQ(choosesettingsfolder(folder, env), "/root/.config/quellix/profile/") << folder;
  EXPECT_EQ(choosesettingsfolder("/home/u/apps/quellix/", env), "/home/u/apps/quellix/profile/");
  EXPECT_EQ(choosesettingsfolder("/usrlocal/", env), "/usrlocal/profile/");
}

TEST(SettingsFolder, RealFileSystem) {
  const auto dir = std::filesystem::temp_directory_path() / "quellix-settingsfolder-test";
  std::filesystem::create_directories(dir);
  const std::string prog = dir.string() + "/";
  EXPECT_EQ(settingsfolder(prog), prog + "profile/");
  // /proc/self/ takes no new files, not even from root.
  const std::string config = userconfigfolder();
  ASSERT_FALSE(config.empty());
  EXPECT_EQ(settingsfolder("/proc/self/"), config + "/quellix/profile/");
  std::filesystem::remove_all(dir);
}

}  // namespace
