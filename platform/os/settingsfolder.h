// Where the program keeps its settings files.
#pragma once
#include <functional>
#include <string>

// The settings folder for a program in programfolder (ending in "/"), ending in "/".
// A portable copy keeps "profile/" beside itself: when that folder exists and is
// writable, or does not exist yet and the program's folder is writable. An
// installed program (its folder not writable, or a system folder such as
// /usr/bin or /usr/local/bin, which root could write) uses
// $XDG_CONFIG_HOME/quellix/profile/, ~/.config/quellix/profile/ when that is
// unset or not absolute.
std::string settingsfolder(const std::string& programfolder);

// /usr/..., /bin/, /sbin/, /lib/: folders of installed programs.
bool issystemfolder(const std::string& folder);

// The user's configuration folder without a trailing "/": $XDG_CONFIG_HOME when it
// is absolute, else $HOME/.config; empty when neither is known.
std::string userconfigfolder();
std::string userconfigfolder(const std::string& xdgconfighome, const std::string& home);

// The rule itself, with the environment and the file system handed in.
struct tsettingsenvironment {
  std::string xdgconfighome;
  std::string home;
  std::function<bool(const std::string&)> isdirectory;
  std::function<bool(const std::string&)> iswritable;
  std::function<bool(const std::string&)> isreadable;  // unset: every folder is
};
std::string choosesettingsfolder(const std::string& programfolder, const tsettingsenvironment& env);

// A portable copy's "profile/" that this user may read but not write (a copy on
// a read-only medium or in a folder made read-only), when the settings are saved
// elsewhere: its files are read where the settings folder has none yet. Empty
// when there is no such folder.
std::string readonlysettingsfolder(const std::string& programfolder);
std::string choosereadonlysettingsfolder(const std::string& programfolder, const tsettingsenvironment& env);
