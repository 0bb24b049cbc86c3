/*
 * Gives a test a private folder under the system's temporary directory. The constructor composes a
 * name, empties and creates the folder; the other methods resolve relative paths against it, and
 * the destructor deletes the whole tree.
 */
#include "support/fixturetree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/os/process.h"

namespace fs = std::filesystem;

tfixturetree::tfixturetree(const std::string& tag) {
  static std::atomic<int> serial{0};
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id separates programs running at once and the atomic counter separates trees
  // within one process, so two trees with one tag get different folders.
  std::string name = "quellix-" + tag + "-" + std::to_string(currentprocessid()) + "-" + std::to_string(serial++);
  if (test) name += std::string("-") + test->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised test names
  fs::path p = fs::temp_directory_path() / name;
  std::error_code ec;
  // Leftovers under a reused process id are cleared first; errors here are ignored, while
  // create_directories throws.
  fs::remove_all(p, ec);
  fs::create_directories(p);
  root_ = p.string();
}

tfixturetree::~tfixturetree() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void tfixturetree::write(const std::string& rel, const std::string& content) const {
  fs::create_directories(fs::path(path(rel)).parent_path());
  std::ofstream(path(rel), std::ios::binary | std::ios::trunc) << content;
}

std::string tfixturetree::read(const std::string& rel) const {
  std::ifstream in(path(rel), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void tfixturetree::writeprogram(const std::string& rel, const std::string& content) const {
  write(rel, content);
  fs::permissions(path(rel), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
}

void tfixturetree::remove(const std::string& rel) const {
  std::error_code ec;
  fs::remove_all(path(rel), ec);
}
