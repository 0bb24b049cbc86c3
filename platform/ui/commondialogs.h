// The desktop's common dialogs: colour (with 16 custom colours), font and
// file open. Each runs modally while the main window's timers and family
// messages keep running, and answers whether the user confirmed. The real
// ones are FLTK dialogs (platform/x11/); tests install scripted answers
// (platform/fake/scripteddialogs.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/types.h"
#include "platform/ui/component.h"

// Custom colour slots; a slot without a colour holds nocustomcolor.
constexpr std::int32_t nocustomcolor = -1;
constexpr int customcolorcount = 16;
using tcustomcolors = std::array<std::int32_t, customcolorcount>;

// What the font dialog shows and gives back.
struct tfontchoice {
  std::string name;
  int size = 9;  // points
  tfontstyles style = 0;
  friend bool operator==(const tfontchoice&, const tfontchoice&) = default;
};

// One entry of a file filter: "WavePCM波形ファイル(*.wav)" with its patterns {"*.wav"}.
struct tfilefilter {
  std::string description;
  std::vector<std::string> patterns;
  friend bool operator==(const tfilefilter&, const tfilefilter&) = default;
};
// Splits "description|pattern;pattern|description|pattern..." into its entries.
// Blank patterns are dropped; a description without patterns is skipped.
std::vector<tfilefilter> parsefilefilter(const std::string& filter);
// The same filter for FLTK's file chooser: entries separated by tabs, each
// "description(pattern)" with the pattern in the last parentheses, where
// several patterns become "{*.a,*.b}" and "*.*" becomes "*". A description
// that already ends with its patterns in parentheses is shown as it is.
std::string choosertypefilter(const std::vector<tfilefilter>& filters);

struct topenfilerequest {
  std::string title;
  std::string filter;       // "WavePCM波形ファイル(*.wav)|*.wav"
  int filterindex = 1;      // counted from 1
  std::string initialdir;
  std::string filename;     // proposed name
};

class tdialogservice {
 public:
  virtual ~tdialogservice() = default;
  // color: in, the colour selected at opening; out, the chosen one.
  virtual bool choosecolor(tcolor& color, tcustomcolors& custom) = 0;
  // latinonly: list only families that cover Latin text.
  virtual bool choosefont(tfontchoice& font, bool latinonly) = 0;
  virtual bool openfile(const topenfilerequest& request, std::string& filename) = 0;
};

tdialogservice& dialogservice();
// Installs a service (not owned); nullptr goes back to the real dialogs.
// Returns the one installed before (nullptr for the real dialogs), to be put back.
tdialogservice* setdialogservice(tdialogservice* service);

// The components the forms own.

class tcolordialog : public tcomponent {
 public:
  explicit tcolordialog(tcomponent* owner);
  // Runs the dialog; on confirmation Color and CustomColors hold the user's choice.
  virtual bool Execute();

  tcolor Color = clBlack;
  // "ColorA=HEX" ... "ColorP=HEX" lines among any others, kept as they are.
  std::vector<std::string> CustomColors;

  // The 16 slots read from CustomColors: a missing line or a value that is not
  // hexadecimal gives nocustomcolor.
  tcustomcolors customcolorslots() const;
  // Writes the 16 slots into CustomColors: existing lines replaced in place,
  // missing ones added at the end.
  void setcustomcolorslots(const tcustomcolors& slots);
  // "ColorA" ... "ColorP".
  static std::string slotname(int i);
};

class tfontdialog : public tcomponent {
 public:
  explicit tfontdialog(tcomponent* owner);
  bool Execute();

  tfont Font;
  // Only families that cover Latin text (the forms' "ANSI fonts only").
  bool AnsiOnly = false;
};

class topendialog : public tcomponent {
 public:
  explicit topendialog(tcomponent* owner);
  bool Execute();

  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;
  std::string FileName;
};
