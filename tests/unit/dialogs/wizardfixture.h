// A live main window on headless forms with a wizard over it, the common
// dialogs answering from a script.
#pragma once
#include <functional>

#include "../shell/mainformfixture.h"
#include "platform/fake/scripteddialogs.h"
#include "platform/ui/messages.h"
#include "platform/ui/timer.h"
#include "shell/wizardlink.h"

class wizardfixture : public mainformfixture {
 protected:
  // WM_WININICHANGE messages the main window was sent since the log was cleared.
  int wininichanges() {
    int n = 0;
    for (const auto& e : ws.log())
      n += e.call == tfakewindowsystem::sent && e.window == form->Handle() && e.msg == WM_WININICHANGE;
    return n;
  }
  template <class Wizard>
  Wizard* open() {
    return new Wizard(application(), wizardhostof(*form));
  }
  // Once a wizard of that kind runs its loop (the command runs waiting work before), fn gets it.
  template <class Wizard>
  void whenopen(std::function<void(Wizard*)> fn) {
    watch = std::make_unique<ttimer>(nullptr);
    watch->setInterval(5);
    watch->OnTimer = [this, fn](tobject*) {
      for (int i = 0; i < application()->componentcount(); ++i)
        if (auto* w = dynamic_cast<Wizard*>(application()->component(i)); w && w->Modal()) {
          watch->setEnabled(false);
          fn(w);
          return;
        }
    };
  }
  std::unique_ptr<ttimer> watch;
  tscripteddialogs dialogs;
};
