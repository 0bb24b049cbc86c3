// Common dialogs that answer from a script instead of the screen: each call
// records what the dialog was opened with and takes the next scripted answer
// (a cancel when the script is empty).
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/fake/installed.h"
#include "platform/ui/commondialogs.h"

class tscripteddialogs : public tdialogservice {
 public:
  // Installs itself as the dialog service for its lifetime.
  tscripteddialogs() = default;
  tscripteddialogs(const tscripteddialogs&) = delete;
  tscripteddialogs& operator=(const tscripteddialogs&) = delete;

  struct colorcall {
    tcolor color;
    tcustomcolors custom;
  };
  struct fontcall {
    tfontchoice font;
    bool latinonly;
  };

  // nullopt = the user cancels. A colour answer also replaces the custom
  // colours when it carries them.
  struct coloranswer {
    tcolor color = clBlack;
    std::optional<tcustomcolors> custom;
  };
  std::deque<std::optional<coloranswer>> coloranswers;
  std::deque<std::optional<tfontchoice>> fontanswers;
  std::deque<std::optional<std::string>> fileanswers;

  std::vector<colorcall> colorcalls;
  std::vector<fontcall> fontcalls;
  std::vector<topenfilerequest> filecalls;
  // Runs inside each dialog, as the main window's timers would.
  std::function<void()> whileopen;

  bool choosecolor(tcolor& color, tcustomcolors& custom) override;
  bool choosefont(tfontchoice& font, bool latinonly) override;
  bool openfile(const topenfilerequest& request, std::string& filename) override;

 private:
  tinstalled<tdialogservice, setdialogservice> installed_{this};
};
