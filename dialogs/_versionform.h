// The about window: the program's icon, title and version, code name, build
// text, the systems it runs on and where its figures come from. Enter, Escape or closing it ends it.
#pragma once
#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

class Tversionform : public tform {
 public:
  explicit Tversionform(tcomponent* owner);

  timage* IconImage;
  tedit* applicationnameedit;
  tlabel* projectnamelabel;
  tlabel* builddatelabel;
  tlabel* Label1;
  tlabel* sourcelabel;

  void FormCreate(tobject* sender);
  void FormClose(tobject* sender, tcloseaction& action);
  void FormKeyDown(tobject* sender, int& key, tshiftstate shift);
};

// The fixed line that names the systems the program runs on.
extern const char* const versionformsystemsline;
