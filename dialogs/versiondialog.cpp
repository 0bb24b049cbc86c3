#include "dialogs/versiondialog.h"

#include "dialogs/_versionform.h"
#include "dialogs/programicon.h"
#include "platform/ui/application.h"

tversiondialog::tversiondialog(tcomponent* owner) : tcomponent(owner), FSmallIcon(renderprogramicon(16)) {}

tversiondialog::~tversiondialog() = default;

void tversiondialog::Execute() {
  if (FVersionForm) {
    // The window is modal but the main window's menu may still be reached.
    FVersionForm->BringToFront();
    return;
  }
  FVersionForm = new Tversionform(application());
  FVersionForm->applicationnameedit->setText(FApplicationTitle + " " + FVersionValue + ".");
  FVersionForm->projectnamelabel->setCaption("Code Name - " + FProjectTitle + ".");
  FVersionForm->builddatelabel->setCaption(FBuildDateValue);
  FVersionForm->sourcelabel->setCaption(FSourceValue);
  try {
    FVersionForm->ShowModal();  // the window frees itself once its loop has ended
  } catch (...) {
    delete FVersionForm;
    FVersionForm = nullptr;
    throw;
  }
  FVersionForm = nullptr;
}
