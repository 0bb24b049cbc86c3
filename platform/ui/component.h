// Root object and the owner/owned component tree.
#pragma once
#include <string>
#include <vector>

#include "platform/object.h"

// A component is destroyed by its owner, after the components created after it.
class tcomponent : public tobject {
 public:
  explicit tcomponent(tcomponent* owner);
  ~tcomponent() override;
  tcomponent(const tcomponent&) = delete;
  tcomponent& operator=(const tcomponent&) = delete;

  tcomponent* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  void setname(const std::string& n) { name_ = n; }

  int componentcount() const { return int(components_.size()); }
  tcomponent* component(int i) const { return components_[std::size_t(i)]; }
  tcomponent* findcomponent(const std::string& name) const;

  bool loading() const { return loading_; }
  // Ends the loading phase: runs Loaded on the owned components (creation order), then on this.
  void endloading();

 protected:
  // The end-of-loading step: everything a component does once its properties are set.
  virtual void Loaded() {}

 private:
  void insertcomponent(tcomponent* c);
  void removecomponent(tcomponent* c);

  tcomponent* owner_ = nullptr;
  std::string name_;
  std::vector<tcomponent*> components_;
  bool loading_ = true;
};
