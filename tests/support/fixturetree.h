// A throw-away folder tree (fixtures for /proc and /sys, profiles, programs),
// unique to this process and test, removed with the object.
#pragma once
#include <filesystem>
#include <string>

class tfixturetree {
 public:
  explicit tfixturetree(const std::string& tag = "sys");
  ~tfixturetree();
  tfixturetree(const tfixturetree&) = delete;
  tfixturetree& operator=(const tfixturetree&) = delete;

  const std::string& root() const { return root_; }
  std::filesystem::path dir() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }
  // Writes in place, so that a file kept open sees the new content.
  void write(const std::string& rel, const std::string& content) const;
  // Writes an executable script.
  // The whole file; empty when it cannot be read.
  std::string read(const std::string& rel) const;
  void writeprogram(const std::string& rel, const std::string& content) const;
  void remove(const std::string& rel) const;

 private:
  std::string root_;
};
