/*
 * Runs the event wizard over the main form, with user actions simulated on its controls, file
 * dialogs answered from a script and sounds recorded. Most tests follow one setting,
 * wavefileatendcpubusy. The selected tree node decides whether the edit box is live, an edit goes
 * to the main form at once, and the file dialog can replace the value. The main form has to exist
 * before a wizard is opened, and deleting the wizard closes it and writes its page to the profile.
 */
#include "dialogs/_eventwizardform.h"

#include "dialogs/simpletreeview.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/imagelist.h"
#include "wizardfixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {
using EventWizard = wizardfixture;

TEST_F(EventWizard, FrameAndTheTreeOfEvents) {
  create();
  auto* w = open<Teventwizardform>();
  EXPECT_EQ(w->name(), "eventwizardform");
  EXPECT_EQ(w->Caption(), "イベントウィザード - Event Wizard");
  EXPECT_EQ(w->ClientWidth(), 561);
  EXPECT_EQ(w->ClientHeight(), 379);
  EXPECT_EQ(w->PropertyListCBox->Items(), (std::vector<std::string>{"イベントコントロール"}));
  EXPECT_EQ(w->PropertyListCBox->ItemIndex(), 0);
  EXPECT_EQ(w->PageLabel->Caption(), "Event: 0/0");
  EXPECT_TRUE(w->okbutton->Default());
  EXPECT_TRUE(w->okbutton->Cancel());
  EXPECT_EQ(w->eventlist->Width(), 513);
  EXPECT_EQ(w->eventlist->Height(), 145);
  ttreenode* root = w->eventlist->RootItem();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Count(), 1);
  ttreenode* sound = root->Item(0);
  ASSERT_EQ(sound->Count(), 1);
  ttreenode* event = sound->Item(0);
  // Image and selected are picture indices for a node at rest and when selected. Only the sound
  // category changes, from 1 to 2; the root and the event keep the same picture.
  struct {
    ttreenode* node;
    const char* text;
    int image, selected;
  } items[] = {{root, "イベント", 0, 0}, {sound, "サウンド", 1, 2}, {event, "CPU解放時", 4, 4}};
  for (auto& i : items) {
    SCOPED_TRACE(i.text);
    EXPECT_EQ(i.node->Text(), i.text);
    EXPECT_EQ(i.node->ImageIndex(), i.image);
    EXPECT_EQ(i.node->SelectedIndex(), i.selected);
    EXPECT_EQ(i.node->StateIndex(), -1);
    EXPECT_EQ(i.node->OverlayIndex(), -1);
    // Stops here on a null picture, because the next line dereferences it.
    ASSERT_NE(w->imagelist->Image(i.image), nullptr);
    EXPECT_FALSE(w->imagelist->Image(i.image)->empty());
  }
  EXPECT_TRUE(root->Expanded());
  EXPECT_TRUE(sound->Expanded());
  // The four pictures differ from one another.
  EXPECT_NE(w->imagelist->Image(0)->pixels, w->imagelist->Image(1)->pixels);
  EXPECT_NE(w->imagelist->Image(1)->pixels, w->imagelist->Image(2)->pixels);
  EXPECT_NE(w->imagelist->Image(2)->pixels, w->imagelist->Image(4)->pixels);
  delete w;
}

TEST_F(EventWizard, OnlyAnEventEnablesTheElementAndItIsEditedLive) {
  create();
  // Set before the wizard opens. The edit box is expected to show it once the event is selected.
  form->wavefileatendcpubusy = "/sounds/done.wav";
  auto* w = open<Teventwizardform>();
  std::vector<twidget*> controls{w->executeelementtitlelabel, w->executeelementedit, w->executeelementbrowsebutton,
                                 w->executeelementtestbutton};
  // Checks the four element controls together; a failure prints the name of the control that is
  // wrong.
  auto enabled = [&](bool on) {
    for (twidget* c : controls) EXPECT_EQ(c->Enabled(), on) << c->name();
  };
  enabled(false);
  ttreenode* root = w->eventlist->RootItem();
  ttreenode* sound = root->Item(0);
  ttreenode* event = sound->Item(0);
  // The main form's value is loaded into the edit box by this selection, and from here on edits
  // are stored.
  w->eventlist->userselect(event);
  enabled(true);
  EXPECT_EQ(w->executeelementedit->Text(), "/sounds/done.wav");
  w->executeelementedit->usertext("beep");
  EXPECT_EQ(form->wavefileatendcpubusy, "beep");
  for (ttreenode* n : {sound, root}) {
    w->eventlist->userselect(n);
    enabled(false);
    EXPECT_EQ(w->executeelementedit->Text(), "beep");  // kept, not cleared
  }
  // The root is still selected after the loop, so this text stays in the box and "beep" remains
  // the stored value.
  w->executeelementedit->usertext("other");  // no event selected: nothing stored
  EXPECT_EQ(form->wavefileatendcpubusy, "beep");
  delete w;
  // Closing does not store the leftover text "other" either.
  EXPECT_EQ(form->wavefileatendcpubusy, "beep");
}

TEST_F(EventWizard, TestPerformsTheElement) {
  create();
  auto* w = open<Teventwizardform>();
  // Root, then category, then event: the Test button is enabled only with an event selected.
  w->eventlist->userselect(w->eventlist->RootItem()->Item(0)->Item(0));
  w->executeelementedit->usertext("beep");
  w->executeelementtestbutton->userclick();
  EXPECT_EQ(sound.log, (std::vector<std::string>{"beep"}));
  sound.log.clear();
  w->executeelementedit->usertext((dir / "missing.wav").string());
  w->executeelementtestbutton->userclick();
  EXPECT_TRUE(sound.log.empty());  // a file that is not there plays nothing
  delete w;
}

TEST_F(EventWizard, BrowseTurnsStayOnTopOffAroundTheFileDialogAndBack) {
  create();
  auto* w = open<Teventwizardform>();
  ttreenode* root = w->eventlist->RootItem();
  // Nothing, the root or a category: no file dialog.
  for (ttreenode* n : {(ttreenode*)nullptr, root, root->Item(0)}) {
    // A null node clears the selection. The handler is also called directly, so its own check of
    // the node is tested and not just the disabled state of the button.
    w->eventlist->userselect(n);
    w->eventlist->userdblclick();
    w->executeelementbrowsebuttonClick(w);
  }
  EXPECT_TRUE(dialogs.filecalls.empty());
  w->eventlist->userselect(root->Item(0)->Item(0));
  w->executeelementedit->usertext("before.wav");
  for (bool ontop : {true, false}) {
    for (bool chosen : {true, false}) {
      SCOPED_TRACE(std::string(ontop ? "on top" : "not on top") + (chosen ? ", chosen" : ", cancelled"));
      form->setstayontop(ontop);
      // Stays empty if the dialog does not open, so the comparison with false below fails both for
      // that and for a form still on top.
      std::optional<bool> during;
      // Set again in each pass because it refers to that pass's own variable.
      dialogs.whileopen = [&] { during = form->stayontop(); };
      // Numbering by the calls made so far gives a new name for each choice: the first pass picks
      // /music/0.wav, the second cancels and must keep it, the third picks /music/2.wav.
      std::string pick = "/music/" + std::to_string(dialogs.filecalls.size()) + ".wav";
      dialogs.fileanswers.push_back(chosen ? std::optional<std::string>(pick) : std::nullopt);
      std::string was = form->wavefileatendcpubusy;
      w->eventlist->userdblclick();
      EXPECT_EQ(during, std::optional<bool>(false));
      EXPECT_EQ(form->stayontop(), ontop);
      EXPECT_EQ(form->wavefileatendcpubusy, chosen ? pick : was);
      EXPECT_EQ(w->executeelementedit->Text(), form->wavefileatendcpubusy);
      EXPECT_EQ(dialogs.filecalls.back().filter, "WavePCM波形ファイル(*.wav)|*.wav");
    }
  }
  delete w;
}

TEST_F(EventWizard, ClosingAlwaysRemembersPageZero) {
  create();
  // An empty profile, the valid page and numbers beyond either end must all open page 0 and leave
  // 0 behind.
  for (const char* stored : {"", "lastpage,0\r\n", "lastpage,5\r\n", "lastpage,-1\r\n"}) {
    SCOPED_TRACE(stored);
    writeprofile("eventwizardform", stored);
    auto* w = open<Teventwizardform>();
    EXPECT_EQ(w->PropertyNote->PageIndex(), 0);
    delete w;
    EXPECT_NE(profiletext("eventwizardform").find("lastpage,0"), std::string::npos);
  }
}

TEST_F(EventWizard, MenuCommandRunsItModally) {
  create();
  bool seen = false;
  // Registered before the menu command, which runs the wizard modally and comes back only after it
  // closes. The callback has to click OK for that, and setting seen also proves that it ran.
  whenopen<Teventwizardform>([&](Teventwizardform* w) {
    seen = w->Modal();
    w->okbutton->userclick();
  });
  form->KE1Click(form.get());
  EXPECT_TRUE(seen);
  // No wizard may remain among the application's components, so the command has to free it as well
  // as close it.
  for (int i = 0; i < application()->componentcount(); ++i)
    EXPECT_EQ(dynamic_cast<Teventwizardform*>(application()->component(i)), nullptr);
}
}  // namespace

namespace {
// A category "外部プログラム実行" browses for programs and its Test starts the one named; its
// element is stored nowhere.
TEST_F(EventWizard, TheProgramCategoryBrowsesForProgramsAndStartsOne) {
  create();
  form->wavefileatendcpubusy = "keep.wav";
  auto* w = open<Teventwizardform>();
  // The test adds this category itself, under the name the wizard has to recognise, then reports
  // the change to the list before selecting in it.
  ttreenode* program = w->eventlist->Items().AddChild(w->eventlist->RootItem(), "外部プログラム実行");
  ttreenode* event = w->eventlist->Items().AddChild(program, "起動時");
  w->eventlist->itemschanged();
  w->eventlist->userselect(event);
  EXPECT_TRUE(w->executeelementtestbutton->Enabled());
  dialogs.fileanswers.push_back(std::optional<std::string>("/opt/tool.exe"));
  w->executeelementbrowsebutton->userclick();
  ASSERT_EQ(dialogs.filecalls.size(), 1u);
  EXPECT_EQ(dialogs.filecalls[0].filter, "EXE実行ファイル(*.exe)|*.exe");
  EXPECT_EQ(w->executeelementedit->Text(), "/opt/tool.exe");
  // The chosen program went into the edit box only; the sound setting on the main form is
  // untouched.
  EXPECT_EQ(form->wavefileatendcpubusy, "keep.wav");

  // Test starts the program (from its own folder), and plays nothing.
  std::filesystem::path tool = dir / "tools" / "tool", ran = dir / "ran";
  std::filesystem::create_directories(tool.parent_path());
  // The stream is a temporary, so the script is written out and closed at the end of this
  // statement, before it is run.
  std::ofstream(tool) << "#!/bin/sh\necho started > '" << ran.string() << "'\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  // Kept so that the test can go back to it, as starting a program from its own folder may change
  // the current directory of this process.
  std::filesystem::path cwd = std::filesystem::current_path();
  w->executeelementedit->usertext(tool.string());
  w->executeelementtestbutton->userclick();
  bool started = false;
  // The program runs on its own, so this polls for up to 500 times 10 ms, about five seconds. The
  // size is checked too because the shell creates the file before echo writes to it.
  for (int i = 0; i < 500 && !started; ++i) {
    started = std::filesystem::exists(ran) && std::filesystem::file_size(ran) > 0;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(started) << "the program did not run";
  EXPECT_TRUE(sound.log.empty());
  delete w;
}
}  // namespace
