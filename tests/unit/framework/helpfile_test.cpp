#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/primaryform.h"
#include "platform/os/process.h"

namespace fs = std::filesystem;

TEST(HelpFile, BesideTheProgramFirstThenWhereAnInstallationKeepsIt) {
  const fs::path root = fs::temp_directory_path() / ("quellix-help-" + std::to_string(currentprocessid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  const std::string bin = (root / "bin").string() + "/";
  // Neither: the page beside the program is named, so the message says where it looked.
  EXPECT_EQ(tprimaryform::helpfilepath(bin, "quellix"), bin + "quellix.html");
  fs::create_directories(root / "share" / "quellix");
  std::ofstream(root / "share" / "quellix" / "quellix.html") << "<html></html>";
  EXPECT_EQ(tprimaryform::helpfilepath(bin, "quellix"), bin + "../share/quellix/quellix.html");
  std::ofstream(root / "bin" / "quellix.html") << "<html></html>";
  EXPECT_EQ(tprimaryform::helpfilepath(bin, "quellix"), bin + "quellix.html");
  // The page follows the program's name, as the settings and the lock do.
  EXPECT_EQ(tprimaryform::helpfilepath(bin, "other"), bin + "other.html");
  fs::remove_all(root);
}
