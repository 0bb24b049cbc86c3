// The property wizard: one question per page about the strip and its panels.
// Every control acts at once on the live main window; closing keeps every
// change, remembers the page and saves the main window's settings and those of
// every panel it changed (one box tells what could not be saved).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/wizardhost.h"
#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

class tcolorpalettebutton;
class tcolordialogex;
class tfontdialog;
class tgaugepanel;
class tgaugesample;
class tprofiler;
class tsimpletreeview;
class ttreenode;

// One monitor of the wizard: its tree item, check box and description.
struct tpropertymonitor {
  const char* treeitem;
  const char* checkbox;
  const char* caption;
  const char* description;
};
extern const std::array<tpropertymonitor, twizardhost::monitorcount> propertymonitors;
// The page captions, in page order.
extern const std::array<const char*, 14> propertypagecaptions;

class Tpropertywizardform : public tform {
 public:
  // The host's main window must outlive the form (the form keeps a copy of the link).
  Tpropertywizardform(tcomponent* owner, const twizardhost& host);
  ~Tpropertywizardform() override;

  tcombobox* PropertyListCBox;
  tnotebook* propertynote;
  tlabel* PageLabel;
  tbutton* PrevButton;
  tbutton* NextButton;
  tbutton* CloseButton;
  tstatusbar* StatusBar;
  tfontdialog* fontdialog;
  tcolordialogex* colordialogex;

  std::array<tcheckbox*, twizardhost::monitorcount> monitorcboxes{};
  tsimpletreeview* configrationlist;
  tcolorpalettebutton *gaugeleftcolorpalettebutton, *gaugerightcolorpalettebutton, *titlecolorpalettebutton,
      *valuecolorpalettebutton;
  tbutton *changetitlefontbutton, *changevaluefontbutton;
  tcombobox *limitrefreshratecbox, *processingmodecbox, *freememorycalculatetypecbox, *selfterminatecbox,
      *verticalcbox, *transparentbackgroundcbox, *transparentforegroundcbox, *transparentbackgroundhalftonecbox,
      *gaugevisiblecbox, *interlacecbox, *erasemirrorcbox, *againstwinampmodecbox;
  tgaugesample *transparentsample, *solidsample;

  void FormCreate(tobject* sender);
  void FormDestroy(tobject* sender);
  void FormClose(tobject* sender, tcloseaction& action);
  void FormPaint(tobject* sender);
  void FormKeyDown(tobject* sender, int& key, tshiftstate shift);
  void NextButtonClick(tobject* sender);
  void PrevButtonClick(tobject* sender);
  void PropertyListCBoxChange(tobject* sender);
  void CloseButtonClick(tobject* sender);
  // Every monitor check box: its panel shows or hides and the strip is laid out again.
  void monitorcboxClick(int monitor);
  void limitrefreshratecboxChange(tobject* sender);
  void processingmodecboxChange(tobject* sender);
  void freememorycalculatetypecboxChange(tobject* sender);
  void selfterminatecboxChange(tobject* sender);
  void verticalcboxChange(tobject* sender);
  void transparentbackgroundcboxChange(tobject* sender);
  void transparentforegroundcboxChange(tobject* sender);
  void transparentbackgroundhalftonecboxChange(tobject* sender);
  void gaugevisiblecboxChange(tobject* sender);
  void interlacecboxChange(tobject* sender);
  void erasemirrorcboxChange(tobject* sender);
  void againstwinampmodecboxChange(tobject* sender);
  void configrationlistChange(tobject* sender, ttreenode* node);
  void configrationlistEditing(tobject* sender, ttreenode* node, bool& allowedit);
  void colorpalettebuttonDblClick(tcolorpalettebutton* swatch);
  void changetitlefontbuttonClick(tobject* sender);
  void changevaluefontbuttonClick(tobject* sender);

  tgaugepanel* selectedpanel() const { return selectedpanel_; }
  const tfont& titlefont() const { return *titlefont_; }
  const tfont& valuefont() const { return *valuefont_; }

 private:
  void buildpages();
  void UpdateNavigation();
  void ApplyGaugeSettings();
  // Runs fn on every gauge panel among the main window's components, in component order.
  void forallpanels(void (tgaugepanel::*setter)(bool), bool value);
  void repaintsamples();
  // A panel whose settings changed: saved when the wizard closes.
  void touched(tgaugepanel* panel);
  // The main window's profile, the changed panels' and the custom colours, now;
  // what failed is told in one box (one line each on standard error without a screen).
  void savesettings();

  twizardhost host_;
  bool initializing_ = false;
  std::unique_ptr<tprofiler> profile_;
  std::unique_ptr<tfont> titlefont_, valuefont_;
  tgaugepanel* selectedpanel_ = nullptr;
  std::vector<tgaugepanel*> touched_;
};
