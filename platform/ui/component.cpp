#include "platform/ui/component.h"

#include <algorithm>

tcomponent::tcomponent(tcomponent* owner) : owner_(owner) {
  if (owner_) owner_->insertcomponent(this);
}

tcomponent::~tcomponent() {
  // Reverse order of creation; each child unhooks itself as it goes.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->removecomponent(this);
}

tcomponent* tcomponent::findcomponent(const std::string& n) const {
  for (auto* c : components_)
    if (c->name_ == n) return c;
  return nullptr;
}

void tcomponent::endloading() {
  if (!loading_) return;
  // Copy: a Loaded step may create components.
  auto owned = components_;
  for (auto* c : owned) c->endloading();
  loading_ = false;
  Loaded();
}

void tcomponent::insertcomponent(tcomponent* c) { components_.push_back(c); }

void tcomponent::removecomponent(tcomponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
}
