// Internal to platform/x11: the FLTK widget behind each kind of wrapper. A new
// kind derives its peer from tfltkpeer (its FLTK widget made as a tpeered<W>)
// and gets one case in makefltkpeer.
#pragma once
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <algorithm>
#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/widgethost.h"
#include "platform/ui/widgets.h"
#include "platform/x11/fltkfonts.h"
#include "platform/x11/fltkhost.h"

// Underlined fonts through a label type of our own.
void applystyle(Fl_Widget* fw, const tfont& f);

// An FLTK widget that tells its wrapper when it takes the focus, and leaves
// keyboard shortcuts to the form (which knows the "&" accelerators).
template <class W>
class tpeered : public W {
 public:
  explicit tpeered(twidget* owner) : W(0, 0, 1, 1), owner_(owner) {}
  int handle(int event) override {
    if (event == FL_SHORTCUT) return 0;
    int used = W::handle(event);
    if (event == FL_FOCUS && used) owner_->userfocused();
    return used;
  }
  void labelshortcuts() { W::set_flag(Fl_Widget::SHORTCUT_LABEL); }

 private:
  twidget* owner_;
};

class tfltkpeer : public twidgetpeer {
 public:
  tfltkpeer(twidget* w, Fl_Widget* fw, Fl_Group* parent, std::weak_ptr<tfltkhost*> host)
      : w_(w), fw_(fw), host_(std::move(host)) {
    if (auto* g = fw_->as_group()) g->end();
    parent->add(fw_);
  }
  ~tfltkpeer() override {
    // Children's widgets belong to their own peers.
    if (auto* g = fw_->as_group())
      while (g->children()) g->remove(0);
    delete fw_;
  }

  void sync(unsigned what) override {
    trect r = w_->FormRect();
    if (tform* f = w_->Form()) {
      trect c = f->ClientArea();
      r = {r.left + c.left, r.top + c.top, r.right + c.left, r.bottom + c.top};
    }
    const int k = scale();
    if (what & wcBounds)
      fw_->resize(r.left * k, r.top * k, std::max(1, r.width() * k), std::max(1, r.height() * k));
    if (what & wcVisible) {
      if (w_->Visible())
        fw_->show();
      else
        fw_->hide();
    }
    if (what & wcEnabled) {
      if (w_->Enabled())
        fw_->activate();
      else
        fw_->deactivate();
    }
    if (what & wcFont) {
      const tfont& f = w_->Font();
      fw_->labelfont(fltkfont(f));
      fw_->labelsize(fontsize(f));
      fw_->labelcolor(fltkcolor(f.Color()));
      applystyle(fw_, f);
    }
    if (what & wcText) applytext();
    syncmore(what);
    // Labels may run a little past their bounds (focus frames, measured text).
    auto grow = [](trect a) { return trect{a.left - 2, a.top - 2, a.right + 8, a.bottom + 2}; };
    if (auto h = host_.lock()) {
      (*h)->invalidate(grow(last_));
      (*h)->invalidate(grow(r));
    }
    last_ = r;
  }

  void focus() override {
    if (fw_->visible_r() && fw_->active_r()) fw_->take_focus();
  }

  Fl_Widget* widget() const { return fw_; }
  // Screen pixels to one of the form's: the widget and its text are drawn that much larger.
  int scale() const {
    auto h = host_.lock();
    return h ? (*h)->scale() : 1;
  }
  int fontsize(const tfont& f) const { return fltkfontsize(f) * scale(); }
  virtual Fl_Group* group() { return nullptr; }

 protected:
  virtual void applytext() { fw_->copy_label(w_->Caption().c_str()); }
  virtual void syncmore(unsigned) {}
  twidget* w_;
  Fl_Widget* fw_;

 private:
  std::weak_ptr<tfltkhost*> host_;
  trect last_;
};

// A peer inside parent; host (while it lives) redraws what the peer changes.
std::unique_ptr<twidgetpeer> makefltkpeer(twidget* widget, Fl_Group* parent, std::weak_ptr<tfltkhost*> host);
// The group a peer holds its children's widgets in, or nullptr.
Fl_Group* fltkgroup(twidgetpeer* peer);
