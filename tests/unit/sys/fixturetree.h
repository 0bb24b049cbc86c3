// A throw-away folder tree for /proc and /sys fixtures.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class tfixturetree {
 public:
  tfixturetree() {
    std::string t = (std::filesystem::temp_directory_path() / "quellix-sys-XXXXXX").string();
    root_ = mkdtemp(t.data());
  }
  ~tfixturetree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }
  // Writes in place, so that a file kept open sees the new content.
  void write(const std::string& rel, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
    std::ofstream(path(rel), std::ios::binary | std::ios::trunc) << content;
  }
  void remove(const std::string& rel) const {
    std::error_code ec;
    std::filesystem::remove_all(path(rel), ec);
  }

 private:
  std::string root_;
};
