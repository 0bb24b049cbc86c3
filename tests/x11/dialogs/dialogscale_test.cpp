// The common dialogs on a screen of twice the dots per inch: the colour, font and
// file dialogs open twice as large, everything in proportion, their text drawn at
// twice its size (crisp, not a small picture doubled).
#include "xdialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "driver.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/scale.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;

namespace {
// One widget of an open dialog as FLTK holds it, with the parent it lies in.
struct twidgetlook {
  std::string label;
  int x, y, w, h;
  int parent;  // index in the list, -1 for the window
  int labelsize, textsize;
  Fl_Align align;
  int labelwidth;  // measured at its label size
  bool checkbox;   // its label stands beside its box
};

struct tdialoglook {
  bool seen = false;
  int w = 0, h = 0;
  std::vector<twidgetlook> widgets;
  int okx = 0, oky = 0, okw = 0, okh = 0;  // the OK button's label, in the window
  int unevenblocks = -1;                   // s x s blocks of the OK label that are not one colour
  Fl_Font okfont = 0, tipfont = 0;         // the OK label's, and the tips' while the dialog is open
  int tipsize = 0;
};

int textsizeof(Fl_Widget* w) {
  if (auto* in = dynamic_cast<Fl_Input_*>(w)) return in->textsize();
  if (auto* b = dynamic_cast<Fl_Browser_*>(w)) return b->textsize();
  if (auto* m = dynamic_cast<Fl_Menu_*>(w)) return m->textsize();
  return 0;
}

// A list's scroll bars are its own business: it places them itself.
void lookat(Fl_Group* g, int parent, std::vector<twidgetlook>& out) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (!w->visible()) continue;
    twidgetlook l{w->label() ? w->label() : "", w->x(), w->y(), w->w(), w->h(), parent, w->labelsize(),
                  textsizeof(w), w->align(), 0, dynamic_cast<Fl_Light_Button*>(w) != nullptr};
    if (!l.label.empty()) {
      fl_font(w->labelfont(), w->labelsize());
      int lw = 0, lh = 0;
      fl_measure(w->label(), lw, lh, 0);
      l.labelwidth = lw;
    }
    out.push_back(l);
    if (auto* sub = w->as_group(); sub && !dynamic_cast<Fl_Browser_*>(w)) lookat(sub, int(out.size()) - 1, out);
  }
}

Fl_Window* shownwindow(const std::string& title) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->shown() && w->visible() && w->label() && title == w->label()) return w;
  return nullptr;
}

Fl_File_Input* namefield(Fl_Group* g) {
  for (int i = 0; i < g->children(); ++i) {
    if (auto* in = dynamic_cast<Fl_File_Input*>(g->child(i))) return in;
    if (Fl_Group* sub = g->child(i)->as_group())
      if (Fl_File_Input* found = namefield(sub)) return found;
  }
  return nullptr;
}

Fl_Widget* findtooltip(Fl_Group* g, const std::string& tip) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->tooltip() && tip == w->tooltip()) return w;
    if (Fl_Group* sub = w->as_group())
      if (Fl_Widget* found = findtooltip(sub, tip)) return found;
  }
  return nullptr;
}

Fl_Widget* findlabel(Fl_Group* g, const std::string& label) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() && label == w->label()) return w;
    if (Fl_Group* sub = w->as_group())
      if (Fl_Widget* found = findlabel(sub, label)) return found;
  }
  return nullptr;
}

// Looks at the dialog once it is drawn, then closes it; s is the size of the blocks looked at.
tdialoglook lookatdialog(int s, const std::string& title, const std::string& ok, const std::function<void()>& open,
                         const std::function<void()>& whileshown = {}) {
  tdialoglook look;
  int turns = 0;
  int id = eventloop().settimer(50, [&] {
    Fl_Window* w = shownwindow(title);
    if (!w || ++turns < 4) return;
    Fl::flush();
    XSync(fl_display, False);
    look.seen = true;
    look.w = w->w();
    look.h = w->h();
    lookat(w, -1, look.widgets);
    look.tipfont = Fl_Tooltip::font();
    look.tipsize = Fl_Tooltip::size();
    if (Fl_Widget* b = findlabel(w, ok)) {
      look.okfont = b->labelfont();
      fl_font(b->labelfont(), b->labelsize());
      int lw = 0, lh = 0;
      fl_measure(b->label(), lw, lh, 0);
      // Whole blocks of the label, from a place on the grid of blocks.
      look.okw = lw / s * s;
      look.okh = lh / s * s;
      look.okx = (b->x() + (b->w() - lw) / 2) / s * s;
      look.oky = (b->y() + (b->h() - lh) / 2) / s * s;
      if (XImage* img = XGetImage(fl_display, fl_xid(w), look.okx, look.oky, unsigned(look.okw), unsigned(look.okh),
                                  AllPlanes, ZPixmap)) {
        look.unevenblocks = 0;
        for (int y = 0; y + s <= look.okh; y += s)
          for (int x = 0; x + s <= look.okw; x += s) {
            bool even = true;
            for (int j = 0; j < s; ++j)
              for (int i = 0; i < s; ++i) even = even && XGetPixel(img, x + i, y + j) == XGetPixel(img, x, y);
            if (!even) ++look.unevenblocks;
          }
        XDestroyImage(img);
      }
    }
    if (whileshown) whileshown();
    w->hide();
  });
  open();
  eventloop().killtimer(id);
  return look;
}

struct tscaleback {
  explicit tscaleback(int s) { setdisplayscale(s); }
  ~tscaleback() { setdisplayscale(1); }
};

// The room a label has: inside its widget (beside the box of a check box), on the
// left of its widget up to the nearest thing there, or above it as wide as it is.
int roomfor(const twidgetlook& l, const std::vector<twidgetlook>& all, int windoww) {
  if (l.align & FL_ALIGN_INSIDE || (l.align & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT | FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) == 0)
    return l.checkbox ? l.w - l.labelsize - 4 : l.w;
  if ((l.align & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) != 0) {
    if (l.parent < 0) return windoww - l.x;
    const auto& p = all[std::size_t(l.parent)];
    return p.x + p.w - l.x;
  }
  int left = l.parent < 0 ? 0 : all[std::size_t(l.parent)].x;
  for (const auto& o : all)
    if (&o != &l && o.parent == l.parent && o.x + o.w <= l.x && o.y < l.y + l.h && l.y < o.y + o.h)
      left = std::max(left, o.x + o.w);
  return l.x - left;
}
}  // namespace

class DialogScale : public XDialogs {
 protected:
  void SetUp() override {
    XDialogs::SetUp();
    if (IsSkipped()) return;
    dir = fs::temp_directory_path() / ("quellix-dialogscale-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds" / "ding.wav") << "RIFF";
    setprogrampath((dir / "quellix").string());
  }
  void TearDown() override {
    setprogrampath("");
    if (!dir.empty()) fs::remove_all(dir);
    XDialogs::TearDown();
  }
  fs::path dir;
};

// At scale 3 as well: odd scales split frames and marks differently.
TEST_F(DialogScale, AtScalesTwoAndThreeEachDialogIsThatMuchLargerInProportionWithCrispText) {
  const std::string sounds = (dir / "sounds").string() + "/";
  struct {
    const char* title;
    const char* ok;
    std::function<void()> open;
  } dialogs[] = {
      {"色の設定", "OK", [] { tcolordialog(nullptr).Execute(); }},
      {"フォント", "OK",
       [] {
         tfontdialog f(nullptr);
         f.Font.setName("Liberation Serif");
         f.Execute();
       }},
      {"ファイルを開く", "開く(&O)",
       [&] {
         topendialog f(nullptr);
         f.Filter = "WavePCM波形ファイル(*.wav)|*.wav";
         f.InitialDir = sounds;
         f.Execute();
       }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.title);
    tdialoglook one;
    {
      tscaleback scale(1);
      one = lookatdialog(1, dialog.title, dialog.ok, dialog.open);
    }
    for (int s : {2, 3}) {
      SCOPED_TRACE(s);
      tdialoglook two;
      {
        tscaleback scale(s);
        const std::string shot = "dialogscale-" + std::to_string(&dialog - dialogs) + "-scale" + std::to_string(s);
        two = lookatdialog(s, dialog.title, dialog.ok, dialog.open, [&] { screenshot(shot); });
      }
      ASSERT_TRUE(one.seen && two.seen);
      EXPECT_EQ(two.w, s * one.w);
      EXPECT_EQ(two.h, s * one.h);
      ASSERT_EQ(two.widgets.size(), one.widgets.size());
      for (std::size_t i = 0; i < two.widgets.size(); ++i) {
        const twidgetlook &a = one.widgets[i], &b = two.widgets[i];
        SCOPED_TRACE(b.label + " #" + std::to_string(i));
        // s times the place and size; a label measured at its larger size may move an edge a little.
        EXPECT_NEAR(b.x, s * a.x, 4);
        EXPECT_EQ(b.y, s * a.y);
        EXPECT_NEAR(b.w, s * a.w, 4);
        EXPECT_EQ(b.h, s * a.h);
        EXPECT_EQ(b.labelsize, s * a.labelsize);
        EXPECT_EQ(b.textsize, s * a.textsize);
        // Inside its parent and the window.
        int px = 0, py = 0, pw = two.w, ph = two.h;
        if (b.parent >= 0) {
          const auto& p = two.widgets[std::size_t(b.parent)];
          px = p.x, py = p.y, pw = p.w, ph = p.h;
        }
        EXPECT_GE(b.x, px);
        EXPECT_GE(b.y, py);
        EXPECT_LE(b.x + b.w, px + pw);
        EXPECT_LE(b.y + b.h, py + ph);
        EXPECT_LE(b.x + b.w, two.w);
        EXPECT_LE(b.y + b.h, two.h);
        if (!b.label.empty()) {
          EXPECT_LE(b.labelwidth, roomfor(b, two.widgets, two.w));
        }
      }
      // The dialog's font at s times its size, the text drawn at that size: an enlarged
      // picture would be made of s x s blocks of one colour.
      auto ok = std::find_if(two.widgets.begin(), two.widgets.end(),
                             [&](const twidgetlook& w) { return w.label == dialog.ok; });
      ASSERT_NE(ok, two.widgets.end());
      EXPECT_EQ(ok->labelsize, 12 * s);
      if (std::string(dialog.title) == "ファイルを開く") {
        // Its buttons' Japanese tips in the dialog's face, at its size.
        EXPECT_EQ(two.tipfont, two.okfont);
        EXPECT_EQ(two.tipsize, 12 * s);
      }
      EXPECT_GT(two.unevenblocks, 10) << "the label at " << two.okx << "," << two.oky << " " << two.okw << "x" << two.okh;
    }
  }
}

// What the file dialog does with a typed name is the same at scale 2.
TEST_F(DialogScale, AtScaleTwoTheFileDialogTakesATypedPath) {
  tscaleback scale(2);
  const std::string sounds = (dir / "sounds").string();
  topendialog dialog(nullptr);
  dialog.Filter = "WavePCM波形ファイル(*.wav)|*.wav";
  dialog.InitialDir = (dir / "sounds").string() + "/";
  pid_t driver = drivewindow("ファイルを開く",
                             "sleep 0.5; xdotool type 'typed.wav'; sleep 0.3; xdotool key Return; "
                             "sleep 2; xdotool key --window $w Escape 2>/dev/null");
  ASSERT_GT(driver, 0);
  EXPECT_TRUE(dialog.Execute());
  waitpid(driver, nullptr, 0);
  EXPECT_EQ(dialog.FileName, sounds + "/typed.wav");
}

namespace {
// The steps of a user making a new folder in the file dialog, each taken when the
// window it needs is up: click the new-folder button, type the name into the
// question, Return, and close the dialog once it shows the new folder.
struct tnewfolder {
  std::string name;
  int step = 0, turns = 0, ticks = 0;
  int boxw = 0, boxh = 0, boxtextsize = 0;
  std::string shown;

  static void tick(void* p) {
    auto* self = static_cast<tnewfolder*>(p);
    self->next();
    // A user's step that never arrived fails the test instead of leaving it open.
    if (++self->ticks > 400) {
      for (Fl_Window* w = Fl::first_window(); w; w = Fl::first_window()) w->hide();
      return;
    }
    if (self->step < 3) Fl::repeat_timeout(0.05, tick, p);
  }
  static void background(const std::string& steps) {
    [[maybe_unused]] int rc = std::system(("sh -c '" + steps + "' >/dev/null 2>&1 &").c_str());
  }
  void next() {
    Fl_Window* chooser = shownwindow("ファイルを開く");
    if (step == 0 && chooser && ++turns > 4) {
      if (Fl_Widget* b = findtooltip(chooser, "新しいフォルダの作成")) {
        const std::string id = std::to_string(fl_xid(chooser));
        background("xdotool windowactivate --sync " + id + " mousemove --window " + id + " " +
                   std::to_string(b->x() + b->w() / 2) + " " + std::to_string(b->y() + b->h() / 2) + " click 1");
        step = 1;
      }
    } else if (step == 1) {
      for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->shown() && w != chooser && findlabel(w, "新しいフォルダ名:"))
          for (int i = 0; i < w->children(); ++i)
            if (auto* in = dynamic_cast<Fl_Input_*>(w->child(i))) {
              boxw = w->w();
              boxh = w->h();
              boxtextsize = in->textsize();
              background("xdotool windowactivate --sync " + std::to_string(fl_xid(w)) + " type " + name +
                         "; xdotool key Return");
              step = 2;
            }
    } else if (step == 2 && chooser) {
      // The chooser shows the folder entered: its name field holds the folder's path.
      Fl_File_Input* in = namefield(chooser);
      if (in && std::string(in->value()).find("/" + name + "/") != std::string::npos) {
        shown = in->value();
        chooser->hide();
        step = 3;
      }
    }
  }
};
}  // namespace

// The new-folder question is the program's box at the screen's scale, and the folder is
// made and entered as before.
TEST_F(DialogScale, TheFileDialogsNewFolderQuestionScalesAndMakesTheFolder) {
  int w[3] = {}, h[3] = {}, textsize[3] = {};
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    tscaleback scale(s);
    tnewfolder user;
    user.name = "fresh" + std::to_string(s);
    Fl::add_timeout(0.05, tnewfolder::tick, &user);
    topendialog dialog(nullptr);
    dialog.Filter = "WavePCM波形ファイル(*.wav)|*.wav";
    dialog.InitialDir = (dir / "sounds").string() + "/";
    dialog.Execute();
    Fl::remove_timeout(tnewfolder::tick, &user);
    EXPECT_EQ(user.step, 3);
    EXPECT_TRUE(fs::is_directory(dir / "sounds" / user.name));
    EXPECT_EQ(user.shown, (dir / "sounds" / user.name).string() + "/");
    w[s] = user.boxw;
    h[s] = user.boxh;
    textsize[s] = user.boxtextsize;
  }
  EXPECT_NEAR(w[2], 2 * w[1], 4);
  EXPECT_NEAR(h[2], 2 * h[1], 4);
  EXPECT_EQ(textsize[2], 2 * textsize[1]);
}
