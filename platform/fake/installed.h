// Keeps a test double installed for as long as it lives. Doubles of one kind
// may overlap (a fixture's and a test's own): the newest living one is in
// use, and when the last one goes, whatever was installed before the first
// comes back, in whatever order they end.
#pragma once
#include <algorithm>
#include <vector>

template <typename T, T* (*install)(T*)>
class tinstalled {
 public:
  explicit tinstalled(T* self) : self_(self) {
    T* before = install(self);
    if (living().empty()) outside() = before;
    living().push_back(self);
  }
  ~tinstalled() {
    auto& l = living();
    l.erase(std::find(l.begin(), l.end(), self_));
    install(l.empty() ? outside() : l.back());
  }
  tinstalled(const tinstalled&) = delete;
  tinstalled& operator=(const tinstalled&) = delete;

 private:
  static std::vector<T*>& living() {
    static std::vector<T*> l;
    return l;
  }
  // What was installed before the first living double (nullptr: the real one).
  static T*& outside() {
    static T* o = nullptr;
    return o;
  }
  T* self_;
};
