// The application object: title, main form, message loop and the places where
// an error raised in an event handler ends up.
#pragma once
#include <exception>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/component.h"
#include "platform/graphics/icon.h"
#include "platform/types.h"

class tform;

// Message box buttons and answers (the values the forms pass and test).
enum : int { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNO = 4, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
             MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum : int { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_FINDER = 0x0B };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using texceptionevent = std::function<void(tobject* sender, const std::exception& e)>;

class tapplication : public tcomponent {
 public:
  tapplication();
  ~tapplication() override;

  const std::string& Title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }
  bool ShowMainForm = true;
  tform* MainForm() const { return mainform_; }
  // The first form created this way becomes the main form.
  void CreateForm(tform* form);
  // Forgets a form that is going away.
  void formdestroyed(tform* form);

  void Run();
  void ProcessMessages();
  void Terminate();
  bool Terminated() const;

  bool Active() const { return active_; }
  // Forms report focus changes; the application fires OnActivate / OnDeactivate once per change.
  void setactive(bool active);
  tnotifyevent OnActivate;
  tnotifyevent OnDeactivate;
  texceptionevent OnException;
  // Called for an error that escaped an event handler: OnException, else a message box.
  void HandleException(tobject* sender, const std::exception& e);

  int MessageBox(const std::string& text, const std::string& caption, int flags);
  // Tests and headless runs answer message boxes here instead of on screen.
  std::function<int(const std::string& text, const std::string& caption, int flags)> messageboxhandler;

  // The program's help page. HELP_FINDER opens it with the desktop's opener, HELP_QUIT does
  // nothing (the opener runs on its own); a page that is missing is reported in a message box.
  std::string HelpFile;
  bool HelpCommand(int command, std::intptr_t data);
  // Tests see the opener's command line here instead of a started process.
  std::function<bool(const std::string& file, const std::vector<std::string>& args)> helpopener;

 private:
  std::string title_;
  tform* mainform_ = nullptr;
  bool active_ = false;

 public:
  // The program's icon: every form made afterwards shows it; the main form takes it at once.
  const ticon& Icon() const { return icon_; }
  void setIcon(const ticon& icon);

 private:
  ticon icon_;
};

// The one application object (created on first use).
tapplication* application();

// Runs fn; an error it raises goes to the application instead of the loop.
void guardedcall(tobject* sender, const std::function<void()>& fn);
