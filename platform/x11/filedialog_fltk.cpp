// The file-open dialog: FLTK's own chooser (never GTK's, which stops FLTK's
// timers and loses client messages while it is open), with the file name typed
// in its edit field.
#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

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
  Fl_File_Chooser::existing_file_label = "同じ名前のファイルがあります。上書きしますか？";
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
  Fl_File_Chooser chooser(dir.c_str(), filter.empty() ? nullptr : filter.c_str(), Fl_File_Chooser::SINGLE,
                          title.c_str());
  fl_cancel = cancel;
  chooser.ok_label("開く(&O)");
  chooser.preview(0);
  if (!filter.empty() && request.filterindex >= 1) chooser.filter_value(request.filterindex - 1);
  if (!name.empty()) chooser.value(name.c_str());
  Fl_Window* win = chooser.newButton->window();
  usedialogfont(win);
  chooser.textfont(dialogfont());
  chooser.textsize(dialogfontsize);
  win->position((Fl::w() - win->w()) / 2, (Fl::h() - win->h()) / 2);
  win->set_modal();
  chooser.show();
  waitwhileshown(win);
  if (chooser.count() < 1 || !chooser.value()) return false;
  filename = chooser.value();
  return true;
}
