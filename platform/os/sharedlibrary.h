// A shared library opened at run time, when first needed: what only some
// sessions use (sound, another machine's figures over HTTP) then costs the
// others no memory, and a machine without it still runs everything else.
#pragma once
#include <string>

class tsharedlibrary {
 public:
  // soname: "libcurl.so.4"; opened with its symbols kept to itself.
  explicit tsharedlibrary(const char* soname);
  // Kept open: its functions may be held in pointers to the end of the program.
  ~tsharedlibrary() = default;
  tsharedlibrary(const tsharedlibrary&) = delete;
  tsharedlibrary& operator=(const tsharedlibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Sets f to the named function; false (the first missing name kept for error()) when not there.
  template <class F>
  bool take(const char* name, F& f) {
    f = reinterpret_cast<F>(symbol(name));
    return f != nullptr;
  }
  // Why the library or a function of it is missing, as the loader says it; empty when all is there.
  const std::string& error() const { return error_; }

 private:
  void* symbol(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};
