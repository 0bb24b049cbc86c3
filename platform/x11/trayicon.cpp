#include "platform/ui/trayicon.h"
namespace {
class tnotray : public ttrayicon {
 public:
  void seticon(const ticonimage&) override {}
  void settip(const std::string&) override {}
  bool add() override { return added_ = true, false; }
  void remove() override { added_ = false; }
  bool added() const override { return added_; }
  bool docked() const override { return false; }
  bool added_ = false;
};
ttrayiconfactory factory = nullptr;
std::unique_ptr<ttrayicon> makex(ttrayiconowner*) { return std::make_unique<tnotray>(); }
}  // namespace
ttrayiconfactory trayiconfactory() { return factory ? factory : makex; }
void settrayiconfactory(ttrayiconfactory f) { factory = f; }
