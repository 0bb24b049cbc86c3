/*
 * Opens the library at construction and looks up functions later, keeping the first failure's
 * text.
 */
#include "platform/os/sharedlibrary.h"

#include <dlfcn.h>

tsharedlibrary::tsharedlibrary(const char* soname) {
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : std::string(soname) + ": cannot be loaded";
  }
}

void* tsharedlibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  // Clears older errors, so the text read below belongs to this lookup.
  dlerror();
  void* p = dlsym(handle_, name);
  if (!p && error_.empty()) {
    const char* why = dlerror();
    error_ = why ? why : std::string(name) + ": not found";
  }
  return p;
}
