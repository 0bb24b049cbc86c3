// The file-open dialog: FLTK's own chooser (never GTK's, which stops FLTK's
// timers and loses client messages while it is open), with the file name typed
// in its edit field.
#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <unistd.h>

#include <cstring>
#include <string>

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
// The chooser turns a typed relative name into a full path as each key is
// typed and leaves the caret at the start, so that the next key lands in
// front: this moves the caret back behind the text typed.
struct tcaretkeeper {
  Fl_Callback* original = nullptr;
  void* data = nullptr;

  static void changed(Fl_Widget* w, void* p) {
    auto* self = static_cast<tcaretkeeper*>(p);
    auto* in = static_cast<Fl_Input*>(w);
    std::string before = in->value();
    int caret = in->position();
    self->original(w, self->data);
    std::string after = in->value();
    // Only a caret sent to the start: a completion it offers stays selected after the caret.
    if (after != before && after.size() >= before.size() && in->position() == 0 && in->mark() == 0)
      in->position(caret + int(after.size() - before.size()));
  }
  void attach(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
      Fl_Widget* w = g->child(i);
      if (auto* sub = w->as_group()) attach(sub);
      if (dynamic_cast<Fl_File_Input*>(w) && !original) {
        original = w->callback();
        data = w->user_data();
        w->callback(changed, this);
      }
    }
  }
};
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
  chooser.preview(0);
  if (!filter.empty() && request.filterindex >= 1) chooser.filter_value(request.filterindex - 1);
  if (!name.empty()) chooser.value(name.c_str());
  Fl_Window* win = chooser.newButton->window();
  usedialogfont(win);
  tcaretkeeper caret;
  caret.attach(win);
  makeroomforlabels(win);
  chooser.textfont(dialogfont());
  chooser.textsize(dialogfontsize);
  // Wide enough for the filter names.
  win->size(win->w() + 120, win->h());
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
  waitwhileshown(win, follow);
  if (hadcwd) [[maybe_unused]] int rc = chdir(cwd);
  if (chooser.count() < 1 || !chooser.value()) return false;
  filename = chooser.value();
  return true;
}
