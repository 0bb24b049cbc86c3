// The message box on a real X server: at scale 1 it is FLTK's own box pixel for
// pixel; at scale 2 its window, icon, text and buttons are twice as large, the text
// drawn at that size, and its buttons answer where they show.
#include "xdialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <functional>
#include <vector>

#include "platform/ui/messagebox.h"
#include "platform/ui/scale.h"
#include "platform/x11/askbox.h"
#include "platform/x11/fltkfonts.h"
#include "platform/x11/xdisplay.h"

namespace {
struct tpart {
  std::string label;
  int x, y, w, h, labelsize;
};

struct tboxlook {
  bool seen = false;
  int w = 0, h = 0;
  tpart icon{}, message{};
  std::vector<tpart> buttons;  // left to right
  std::vector<unsigned long> pixels;
  int unevenblocks = -1;  // 2 x 2 blocks of the right button's label that are not one colour
};

const char* const caption = "Quellix message";

// Looks at the box once it is drawn, then does what finish says (by default closes it).
struct tboxwatch {
  tboxlook look;
  int turns = 0;
  std::function<void(Fl_Window*)> finish;

  static void tick(void* p) {
    auto* self = static_cast<tboxwatch*>(p);
    Fl_Window* w = nullptr;
    for (Fl_Window* o = Fl::first_window(); o; o = Fl::next_window(o))
      if (o->shown() && o->visible() && o->label() && std::string(o->label()) == caption) w = o;
    if (!w || ++self->turns < 4 || self->look.seen) {
      Fl::repeat_timeout(0.05, tick, p);
      return;
    }
    self->see(w);
    if (self->finish)
      self->finish(w);
    else
      w->hide();
  }
  void see(Fl_Window* w) {
    Fl::flush();
    XSync(fl_display, False);
    look.seen = true;
    look.w = w->w();
    look.h = w->h();
    for (int i = 0; i < w->children(); ++i) {
      Fl_Widget* c = w->child(i);
      if (!c->visible()) continue;
      tpart p{c->label() ? c->label() : "", c->x(), c->y(), c->w(), c->h(), c->labelsize()};
      if (dynamic_cast<Fl_Button*>(c))
        look.buttons.push_back(p);
      else if (p.label == "i" || p.label == "!" || p.label == "?")
        look.icon = p;
      else if (!p.label.empty())
        look.message = p;
    }
    std::sort(look.buttons.begin(), look.buttons.end(), [](const tpart& a, const tpart& b) { return a.x < b.x; });
    if (XImage* img = XGetImage(fl_display, fl_xid(w), 0, 0, unsigned(w->w()), unsigned(w->h()), AllPlanes, ZPixmap)) {
      for (int y = 0; y < w->h(); ++y)
        for (int x = 0; x < w->w(); ++x) look.pixels.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
      if (!look.buttons.empty()) {
        const tpart& b = look.buttons.back();
        look.unevenblocks = 0;
        for (int y = (b.y + 4) & ~1; y + 1 < b.y + b.h - 4; y += 2)
          for (int x = (b.x + 4) & ~1; x + 1 < b.x + b.w - 4; x += 2) {
            unsigned long p = XGetPixel(img, x, y);
            if (XGetPixel(img, x + 1, y) != p || XGetPixel(img, x, y + 1) != p || XGetPixel(img, x + 1, y + 1) != p)
              ++look.unevenblocks;
          }
      }
      XDestroyImage(img);
    }
  }
  // Runs open while watching; returns its answer.
  int run(const std::function<int()>& open) {
    Fl::add_timeout(0.05, tick, this);
    int answer = open();
    Fl::remove_timeout(tick, this);
    return answer;
  }
};

struct tscaleback {
  explicit tscaleback(int s) { setdisplayscale(s); }
  ~tscaleback() { setdisplayscale(1); }
};

const char* const text = "CPUの負荷が高い状態が続いています。\nThe load stays high.";

void hidebox(void* w) { static_cast<Fl_Window*>(w)->hide(); }

struct tkind {
  const char* what;
  int flags;
};
const tkind kinds[] = {
    {"information", MB_OK},
    {"error", MB_OK | MB_ICONERROR},
    {"yes or no", MB_YESNO},
    {"ok or cancel", MB_OKCANCEL},
};
}  // namespace

// The box as FLTK draws its own: the same window, pixel for pixel.
TEST_F(XDialogs, AtScaleOneTheMessageBoxIsFltksOwn) {
  // The display opened the program's way, before FLTK's box would open it: Xft then shares fontconfig.
  ASSERT_TRUE(xdisplayopen());
  static const tfont textfont;
  fl_message_font(fltkfont(textfont), fltkfontsize(textfont));
  const char* close = fl_close;
  fl_close = "OK";
  for (const tkind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    tboxwatch theirs, ours;
    theirs.run([&] {
      fl_message_title(caption);
      switch (kind.flags) {
        case MB_YESNO: return fl_choice("%s", "No", "Yes", nullptr, text);
        case MB_OKCANCEL: return fl_choice("%s", "Cancel", "OK", nullptr, text);
        case MB_OK | MB_ICONERROR: fl_alert("%s", text); return 0;
        default: fl_message("%s", text); return 0;
      }
    });
    ours.run([&] { return showmessagebox(text, caption, kind.flags); });
    ASSERT_TRUE(theirs.look.seen && ours.look.seen);
    EXPECT_EQ(ours.look.w, theirs.look.w);
    EXPECT_EQ(ours.look.h, theirs.look.h);
    EXPECT_TRUE(ours.look.pixels == theirs.look.pixels) << "the pictures differ";
  }
  fl_close = close;
  // A question with a line to type in, as the file dialog asks for a new folder's name.
  tboxwatch theirs, ours;
  theirs.run([&] {
    fl_message_title(caption);
    return fl_input("%s", "", "新しいフォルダ名:") ? 1 : 0;
  });
  std::string line;
  taskbox box;
  box.mark = "?";
  box.beep = FL_BEEP_QUESTION;
  box.text = "新しいフォルダ名:";
  box.caption = caption;
  box.right = fl_cancel;
  box.left = fl_ok;
  box.input = &line;
  ours.run([&] { return runaskbox(box); });
  ASSERT_TRUE(theirs.look.seen && ours.look.seen);
  EXPECT_EQ(ours.look.w, theirs.look.w);
  EXPECT_EQ(ours.look.h, theirs.look.h);
  EXPECT_TRUE(ours.look.pixels == theirs.look.pixels) << "the pictures differ";
}

TEST_F(XDialogs, AtScaleTwoTheMessageBoxIsTwiceAsLargeWithCrispText) {
  for (const tkind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    tboxwatch one, two;
    {
      tscaleback s(1);
      one.run([&] { return showmessagebox(text, caption, kind.flags); });
    }
    {
      tscaleback s(2);
      two.finish = [&](Fl_Window* w) {
        if (kind.flags == MB_YESNO) screenshot("messagebox-scale2");
        w->hide();
      };
      two.run([&] { return showmessagebox(text, caption, kind.flags); });
    }
    ASSERT_TRUE(one.look.seen && two.look.seen);
    // The text is measured at its larger size: an edge may move a few pixels.
    EXPECT_NEAR(two.look.w, 2 * one.look.w, 4);
    EXPECT_NEAR(two.look.h, 2 * one.look.h, 4);
    for (auto [a, b] : {std::pair{one.look.icon, two.look.icon}, std::pair{one.look.message, two.look.message}}) {
      SCOPED_TRACE(b.label);
      EXPECT_EQ(b.x, 2 * a.x);
      EXPECT_EQ(b.y, 2 * a.y);
      EXPECT_NEAR(b.w, 2 * a.w, 4);
      EXPECT_NEAR(b.h, 2 * a.h, 4);
      EXPECT_EQ(b.labelsize, 2 * a.labelsize);
    }
    ASSERT_EQ(two.look.buttons.size(), one.look.buttons.size());
    for (std::size_t i = 0; i < two.look.buttons.size(); ++i) {
      const tpart &a = one.look.buttons[i], &b = two.look.buttons[i];
      SCOPED_TRACE(b.label);
      EXPECT_NEAR(b.x, 2 * a.x, 6);
      EXPECT_NEAR(b.y, 2 * a.y, 4);
      EXPECT_NEAR(b.w, 2 * a.w, 4);
      EXPECT_NEAR(b.h, 2 * a.h, 4);
      EXPECT_EQ(b.labelsize, 2 * a.labelsize);
      EXPECT_LE(b.x + b.w, two.look.w);
      EXPECT_LE(b.y + b.h, two.look.h);
    }
    EXPECT_GT(two.look.unevenblocks, 10) << "the button's label is drawn at its size, not doubled";
  }
}

// Where the buttons show, the pointer finds them; Return and Escape answer as before.
TEST_F(XDialogs, AtScaleTwoTheMessageBoxAnswersItsButtons) {
  tscaleback s(2);
  struct {
    const char* what;
    int flags;
    std::string action;  // "click" the left button, else keys
    int answer;
  } cases[] = {
      {"Yes clicked", MB_YESNO, "click", IDYES},
      {"Escape", MB_YESNO, "Escape", IDNO},
      {"Return", MB_OKCANCEL, "Return", IDOK},
      {"Cancel clicked", MB_OKCANCEL, "clickright", IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tboxwatch watch;
    watch.finish = [&](Fl_Window* w) {
      std::string id = std::to_string(fl_xid(w));
      run("xdotool windowactivate --sync " + id);
      if (c.action.rfind("click", 0) == 0) {
        const tpart& b = c.action == "click" ? watch.look.buttons.front() : watch.look.buttons.back();
        run("xdotool mousemove --window " + id + " " + std::to_string(b.x + b.w / 2) + " " +
            std::to_string(b.y + b.h / 2) + " click 1");
      } else {
        run("xdotool key --window " + id + " " + c.action);
      }
      // Never left open: a box the action did not end fails instead of hanging.
      Fl::add_timeout(3.0, hidebox, w);
    };
    EXPECT_EQ(watch.run([&] { return showmessagebox(text, caption, c.flags); }), c.answer);
    Fl::remove_timeout(hidebox);
  }
}
