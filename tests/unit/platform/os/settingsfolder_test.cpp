/*
 * Checks where settings are kept: in a profile folder beside the program where that can be
 * written, otherwise below the user's configuration folder. The table tests fill a
 * tsettingsenvironment with invented homes and folder predicates, so a row's sets stand in for the
 * disk. The two choosing functions complement each other: choosereadonlysettingsfolder names a
 * readable profile folder beside the program when the settings themselves go elsewhere, and gives
 * an empty string otherwise. The last test asks the same of real folders, and its steps must stay
 * in order because each permission change sets up the expectations after it.
 */
#include "platform/os/settingsfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

struct tcase {
  const char* what;
  // Paths are matched as whole strings, so they need the trailing slash: "/opt/q/profile" would
  // count as absent.
  std::set<std::string> directories, writable;
  std::string xdg, home, expected;
};

TEST(SettingsFolder, PortableCopyKeepsProfileBesideTheProgramInstalledOneUsesTheUsersConfig) {
  const std::string prog = "/opt/q/";
  // An existing profile folder is judged by its own write permission; the program folder's counts
  // only while there is none. With "/opt/q/profile/" present and just "/opt/q/" writable, the
  // settings therefore go to "/home/u/.config/quellix/profile/".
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
  // Both predicates agree to everything, so only the folder's name can send the settings to the
  // home folder.
  env.isdirectory = [](const std::string&) { return true; };
  env.iswritable = [](const std::string&) { return true; };  // root
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/", "/usr/games/"})
    EXPECT_EQ(choosesettingsfolder(folder, env), "/root/.config/quellix/profile/") << folder;
  EXPECT_EQ(choosesettingsfolder("/home/u/apps/quellix/", env), "/home/u/apps/quellix/profile/");
  // "/usrlocal/" merely starts with the same letters as "/usr/"; a match has to end at a slash.
  EXPECT_EQ(choosesettingsfolder("/usrlocal/", env), "/usrlocal/profile/");
}

// Only a folder that begins with a system folder's name is one; the name further down a user's
// path makes none.
TEST(SettingsFolder, ASystemFoldersNameInsideAUsersPathIsNoSystemFolder) {
  tsettingsenvironment env;
  env.home = "/home/u";
  env.isdirectory = [](const std::string&) { return true; };
  env.iswritable = [](const std::string&) { return true; };
  for (const char* folder : {"/home/u/bin/", "/home/u/usr/bin/", "/opt/sbin/", "/srv/lib/q/", "/home/u/lib64/"}) {
    EXPECT_FALSE(issystemfolder(folder)) << folder;
    EXPECT_EQ(choosesettingsfolder(folder, env), std::string(folder) + "profile/") << folder;
  }
  for (const char* folder : {"/bin/", "/sbin/", "/lib/", "/lib64/", "/usr/lib/q/"})
    EXPECT_TRUE(issystemfolder(folder)) << folder;
}

TEST(SettingsFolder, AReadOnlyProfileFolderOfAPortableCopyIsReadWhereTheSettingsGoElsewhere) {
  const std::string prog = "/media/stick/q/";
  struct tro {
    const char* what;
    std::string program;
    std::set<std::string> directories, writable, readable;
    // An empty expected means there is no second folder to read. That includes the row without a
    // home, where the settings folder falls back to the same profile folder.
    std::string home, expected;
  } cases[] = {
      {"read-only profile folder", prog, {prog + "profile/"}, {}, {prog + "profile/"}, "/home/u", prog + "profile/"},
      {"in a writable program folder too", prog, {prog + "profile/"}, {prog}, {prog + "profile/"}, "/home/u",
       prog + "profile/"},
      {"writable: it is the settings folder itself", prog, {prog + "profile/"}, {prog + "profile/"},
       {prog + "profile/"}, "/home/u", ""},
      {"no profile folder", prog, {}, {}, {}, "/home/u", ""},
      {"one this user cannot read", prog, {prog + "profile/"}, {}, {}, "/home/u", ""},
      {"no home: the settings stay there and the save says why", prog, {prog + "profile/"}, {},
       {prog + "profile/"}, "", ""},
      {"a system folder's is never read", "/usr/bin/", {"/usr/bin/profile/"}, {}, {"/usr/bin/profile/"}, "/home/u",
       ""},
  };
  for (const auto& c : cases) {
    tsettingsenvironment env;
    env.home = c.home;
    env.isdirectory = [&](const std::string& p) { return c.directories.count(p) > 0; };
    env.iswritable = [&](const std::string& p) { return c.writable.count(p) > 0; };
    env.isreadable = [&](const std::string& p) { return c.readable.count(p) > 0; };
    EXPECT_EQ(choosereadonlysettingsfolder(c.program, env), c.expected) << c.what;
  }
}

TEST(SettingsFolder, RealFileSystem) {
  const auto dir = std::filesystem::temp_directory_path() / "quellix-settingsfolder-test";
  std::filesystem::create_directories(dir);
  // The slash is added because the expected paths are made by plain concatenation.
  const std::string prog = dir.string() + "/";
  EXPECT_EQ(settingsfolder(prog), prog + "profile/");
  // /proc/self/ takes no new files, not even from root.
  const std::string config = userconfigfolder();
  // Without a user configuration folder there would be nowhere else to go, and the expectations
  // below would not hold.
  ASSERT_FALSE(config.empty());
  EXPECT_EQ(settingsfolder("/proc/self/"), config + "/quellix/profile/");
  // A profile folder without write bits was made read-only on purpose: for root too.
  std::filesystem::create_directories(dir / "profile");
  // 0555 leaves reading and entering but no writing, so the settings move away while the old ones
  // can still be read.
  std::filesystem::permissions(dir / "profile", std::filesystem::perms(0555));
  EXPECT_EQ(settingsfolder(prog), config + "/quellix/profile/");
  EXPECT_EQ(readonlysettingsfolder(prog), prog + "profile/");
  // With the owner's write bit back, the same folder holds the settings again and the read-only
  // answer becomes empty.
  std::filesystem::permissions(dir / "profile", std::filesystem::perms::owner_all);
  EXPECT_EQ(settingsfolder(prog), prog + "profile/");
  EXPECT_EQ(readonlysettingsfolder(prog), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
