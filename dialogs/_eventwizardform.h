// The event wizard: what the program does when an event happens. Events sit
// in a tree under their category, which decides how the element (a wave file,
// "beep", or a program) is chosen and tried; the element of "CPU解放時" is the
// main window's sound at the end of a long full CPU load, edited live.
#pragma once
#include <memory>
#include <string>

#include "dialogs/wizardhost.h"
#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

class timagelist;
class topendialog;
class tprofiler;
class tsimpletreeview;
class ttreenode;

class Teventwizardform : public tform {
 public:
  // The host's main window must outlive the form (the form keeps a copy of the link).
  Teventwizardform(tcomponent* owner, const twizardhost& host);
  ~Teventwizardform() override;

  tcombobox* PropertyListCBox;
  tnotebook* PropertyNote;
  tlabel* PageLabel;
  tbutton* PrevButton;
  tbutton* NextButton;
  tbutton* okbutton;
  tstatusbar* StatusBar;
  tlabel* executeelementtitlelabel;
  tedit* executeelementedit;
  tbutton* executeelementbrowsebutton;
  tbutton* executeelementtestbutton;
  tsimpletreeview* eventlist;
  timagelist* imagelist;
  topendialog* opendialog;

  void FormCreate(tobject* sender);
  void FormDestroy(tobject* sender);
  void FormClose(tobject* sender, tcloseaction& action);
  void eventlistChange(tobject* sender, ttreenode* node);
  void eventlistDblClick(tobject* sender);
  void executeelementeditChange(tobject* sender);
  void executeelementbrowsebuttonClick(tobject* sender);
  void executeelementtestbuttonClick(tobject* sender);

 private:
  void build();
  // The selected item when it is an event under a category; nullptr otherwise.
  ttreenode* selectedevent() const;
  // The selected event's category text; empty without one.
  std::string category() const;

  twizardhost host_;
  std::unique_ptr<tprofiler> profile_;
};

// The event tree's pictures: root, closed category, open category, event.
enum teventpicture { eproot, epcategory, epcategoryopen, epevent };
ticonimage eventpicture(teventpicture which);
