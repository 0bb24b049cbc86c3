// The file-open dialog: FLTK's own chooser (never GTK's, which stops FLTK's
// timers and loses client messages while it is open), with the file name typed
// in its edit field.
#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/filename.H>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/scale.h"
#include "platform/x11/askbox.h"
#include "platform/x11/commondialogs_fltk.h"
#include "platform/x11/dialogkit.h"

namespace {
void japaneselabels() {
  Fl_File_Chooser::filename_label = "ファイル名(&N):";
  Fl_File_Chooser::show_label = "ファイルの種類(&T):";
  Fl_File_Chooser::all_files_label = "すべてのファイル (*)";
  Fl_File_Chooser::custom_filter_label = "フィルタの指定";
  Fl_File_Chooser::favorites_label = "お気に入り";
  Fl_File_Chooser::add_favorites_label = "お気に入りに追加";
  Fl_File_Chooser::manage_favorites_label = "お気に入りの整理";
  Fl_File_Chooser::filesystems_label = "ファイルシステム";
  Fl_File_Chooser::new_directory_label = "新しいフォルダ名:";
  Fl_File_Chooser::new_directory_tooltip = "新しいフォルダの作成";
  Fl_File_Chooser::preview_label = "プレビュー";
  Fl_File_Chooser::hidden_label = "隠しファイルを表示";
  Fl_File_Chooser::existing_file_label = "既存のファイルを選んでください。";
}
// A name typed at its end, with its complete "." and ".." folders taken out
// (the chooser would take "/x/./" for a folder named "."). A relative name is
// taken in the folder shown.
std::string plainname(const std::string& typed, const std::string& folder) {
  std::string path = typed[0] == '/' ? typed : folder + "/" + typed;
  std::size_t last = path.find_last_of('/');
  std::vector<std::string> parts;
  for (std::size_t i = 1; i <= last;) {
    std::size_t j = path.find('/', i);
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = "/";
  for (const auto& p : parts) out += p + "/";
  return out + path.substr(last + 1);
}

// The chooser rewrites the name as each key is typed (a relative name made
// absolute, a folder entered) and leaves the caret where it was counted in the
// old text, so that the next key lands in front of the last "/"; it also drops
// a leading "." or ".." as it makes a name absolute. The name is made plain
// here first, and the caret put back behind what was typed afterwards. A
// completion the chooser offers stays selected.
struct tcaretkeeper {
  Fl_File_Chooser* chooser = nullptr;
  Fl_Callback* original = nullptr;
  void* data = nullptr;
  Fl_File_Input* input = nullptr;

  static void changed(Fl_Widget* w, void* p) {
    auto* self = static_cast<tcaretkeeper*>(p);
    auto* in = static_cast<Fl_Input*>(w);
    std::string before = in->value();
    int caret = std::clamp(in->position(), 0, int(before.size()));
    const char* shown = self->chooser->directory();
    std::string folder = shown ? shown : "";
    if (!before.empty() && caret == int(before.size()) && in->mark() == caret && before.find_first_of("~$") == std::string::npos) {
      // A relative "." or ".." is still being typed: a name in the folder shown could begin so.
      bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
      if (!enter && before[0] != '/' && (folder.empty() || before == "." || before == "..")) return;
      std::string plain = plainname(before, folder);
      if (plain != before) {
        in->value(plain.c_str());
        before = plain;
        caret = int(plain.size());
        in->position(caret);
      }
    }
    self->original(w, self->data);
    std::string after = in->value();
    if (after == before) return;
    // "/" alone is the list of file systems, which the chooser shows with an empty name.
    if (after.empty() && before == "/") {
      in->value("/");
      in->position(1);
      return;
    }
    if (in->mark() != in->position()) return;
    std::string tail = before.substr(std::size_t(caret));
    if (after.size() >= tail.size() && after.compare(after.size() - tail.size(), tail.size(), tail) == 0)
      in->position(int(after.size() - tail.size()));
  }
  void attach(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
      Fl_Widget* w = g->child(i);
      if (auto* sub = w->as_group()) attach(sub);
      if (auto* in = dynamic_cast<Fl_File_Input*>(w); in && !original) {
        original = w->callback();
        data = w->user_data();
        input = in;
        w->callback(changed, this);
      }
    }
  }
};

// Tab takes the completion the chooser offers, as a shell's does: a folder
// gets its "/" and is entered. Without one offered, Tab moves the focus.
tcaretkeeper* completing = nullptr;

int completiondispatch(int event, Fl_Window* w) {
  Fl_File_Input* in = completing ? completing->input : nullptr;
  if (event == FL_KEYBOARD && in && Fl::focus() == in && Fl::event_key() == FL_Tab &&
      !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT)) && in->mark() != in->position()) {
    int end = std::max(in->position(), in->mark());
    in->position(end);
    std::string name = in->value();
    if (!name.empty() && name.back() != '/' && fl_filename_isdir(name.c_str())) {
      in->insert("/");
      in->do_callback();
    }
    return 1;
  }
  return Fl::handle_(event, w);
}

// FLTK draws the "&" of an input's label as it is unless the widget asks for
// access letters: the flag is protected, reached through a derived class.
struct taccessletters : Fl_Widget {
  static void show(Fl_Widget* w) {
    auto set = &taccessletters::set_flag;
    (w->*set)(SHORTCUT_LABEL);
  }
};
// The chooser asks for a new folder's name in FLTK's own box, which keeps its size
// on every screen: the same question in the box of the screen's scale.
void newfolder(Fl_Widget*, void* p) {
  auto* chooser = static_cast<Fl_File_Chooser*>(p);
  std::string name;
  taskbox ask;
  ask.mark = "?";
  ask.beep = FL_BEEP_QUESTION;
  ask.text = Fl_File_Chooser::new_directory_label;
  ask.right = fl_cancel;
  ask.left = fl_ok;
  ask.input = &name;
  if (runaskbox(ask) != 1) return;
  const char* shown = chooser->directory();
  std::string path = !name.empty() && name[0] == '/' ? name : std::string(shown ? shown : "") + "/" + name;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    taskbox error;
    error.mark = "!";
    error.beep = FL_BEEP_ERROR;
    error.text = std::strerror(errno);
    runaskbox(error);
    return;
  }
  chooser->directory(path.c_str());
}

void showaccessletters(Fl_Group* g, const char* label) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (auto* sub = w->as_group()) showaccessletters(sub, label);
    if (w->label() && std::strcmp(w->label(), label) == 0) taccessletters::show(w);
  }
}
}  // namespace

bool runopenfiledialog(const topenfilerequest& request, std::string& filename) {
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  japaneselabels();
  std::string dir = request.initialdir;
  std::string name = request.filename;
  std::size_t sep = name.find_last_of('/');
  if (sep != std::string::npos) {
    if (dir.empty()) dir = name.substr(0, sep + 1);
    name = name.substr(sep + 1);
  }
  if (dir.empty()) dir = ".";
  std::string filter = choosertypefilter(parsefilefilter(request.filter));
  std::string title = request.title.empty() ? "ファイルを開く" : request.title;

  // The chooser takes its cancel button's text from fl_cancel when it is built.
  const char* cancel = fl_cancel;
  fl_cancel = "キャンセル";
  // CREATE: a typed name is taken whether or not that file exists yet, as the open dialogs of the forms expect.
  Fl_File_Chooser chooser(dir.c_str(), filter.empty() ? nullptr : filter.c_str(),
                          Fl_File_Chooser::SINGLE | Fl_File_Chooser::CREATE, title.c_str());
  fl_cancel = cancel;
  chooser.ok_label("開く(&O)");
  chooser.newButton->callback(newfolder, &chooser);
  chooser.preview(0);
  if (!filter.empty() && request.filterindex >= 1) chooser.filter_value(request.filterindex - 1);
  if (!name.empty()) chooser.value(name.c_str());
  Fl_Window* win = chooser.newButton->window();
  usedialogfont(win);
  tcaretkeeper caret;
  caret.chooser = &chooser;
  caret.attach(win);
  showaccessletters(win, Fl_File_Chooser::filename_label);
  makeroomforlabels(win);
  chooser.textfont(dialogfont());
  chooser.textsize(dialogfontsize);
  // Wide enough for the filter names.
  win->size(win->w() + 120, win->h());
  const int k = displayscale();
  scaledialog(win, k);
  // A label drawn at k times its size can be a pixel wider than k times its width.
  makeroomforlabels(win, k);
  win->position((Fl::w() - win->w()) / 2, (Fl::h() - win->h()) / 2);
  win->set_modal();
  // The chooser completes a typed name against the process's current folder,
  // not the folder it shows: the two are kept the same while it is open.
  char cwd[4096];
  bool hadcwd = getcwd(cwd, sizeof cwd) != nullptr;
  auto follow = [&chooser] {
    // An empty folder is the chooser's list of file systems, reached by typing "/".
    const char* shown = chooser.directory();
    std::string want = shown && *shown ? shown : "/";
    char now[4096];
    if (!getcwd(now, sizeof now) || want != now) [[maybe_unused]] int rc = chdir(want.c_str());
  };
  chooser.show();
  follow();
  completing = &caret;
  Fl_Event_Dispatch before = Fl::event_dispatch();
  Fl::event_dispatch(completiondispatch);
  // The buttons' tips are Japanese: FLTK's own tip face has none of those glyphs.
  const Fl_Font tipfont = Fl_Tooltip::font();
  const Fl_Fontsize tipsize = Fl_Tooltip::size();
  Fl_Tooltip::font(dialogfont());
  Fl_Tooltip::size(dialogfontsize * k);
  waitwhileshown(win, follow);
  Fl_Tooltip::font(tipfont);
  Fl_Tooltip::size(tipsize);
  Fl::event_dispatch(before);
  completing = nullptr;
  if (hadcwd) [[maybe_unused]] int rc = chdir(cwd);
  if (chooser.count() < 1 || !chooser.value()) return false;
  filename = chooser.value();
  return true;
}
