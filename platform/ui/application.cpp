/*
 * Keeps the program-wide state of the user interface and passes loop control on to eventloop().
 * Activation handlers run through guardedcall, which hands a std::exception to HandleException,
 * and that goes to OnException or else a message box. Exceptions of other types pass through
 * guardedcall.
 */
#include "platform/ui/application.h"

#include <cstdio>

#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"
#include "platform/ui/messagebox.h"

tapplication::tapplication() : tcomponent(nullptr) {}
tapplication::~tapplication() = default;

tapplication* application() {
  static tapplication* app = new tapplication();  // lives to the end of the process
  return app;
}

void tapplication::CreateForm(tform* form) {
  if (!mainform_) mainform_ = form;
}

void tapplication::formdestroyed(tform* form) {
  // Once cleared, the next form given to CreateForm becomes the main form.
  if (mainform_ == form) mainform_ = nullptr;
}

void tapplication::Run() {
  if (mainform_ && ShowMainForm) mainform_->Show();
  eventloop().run();
}

void tapplication::ProcessMessages() { eventloop().processmessages(); }
void tapplication::Terminate() { eventloop().terminate(); }
bool tapplication::Terminated() const { return eventloop().terminated(); }

void tapplication::setactive(bool active) {
  if (active == active_) return;
  // Set before the handler runs, so a repeated report from inside it returns at once.
  active_ = active;
  auto& handler = active ? OnActivate : OnDeactivate;
  if (handler) guardedcall(this, [&] { handler(this); });
}

void tapplication::HandleException(tobject* sender, const std::exception& e) {
  if (OnException) {
    try {
      OnException(sender, e);
    } catch (const std::exception& inner) {
      std::fprintf(stderr, "quellix: %s\n", inner.what());
    }
    return;
  }
  MessageBox(e.what(), title_, MB_OK | MB_ICONERROR);
}

int tapplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  // The handler gets the caption as given; only the on-screen box replaces an empty one with the
  // title.
  if (messageboxhandler) return messageboxhandler(text, caption, flags);
  return showmessagebox(text, caption.empty() ? title_ : caption, flags);
}

void guardedcall(tobject* sender, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    application()->HandleException(sender, e);
  }
}
