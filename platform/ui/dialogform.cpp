// The dialog side of forms: keys as dialogs take them, the focus, the modal
// loop, the window icon.
#include <algorithm>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/widgets.h"

namespace {
// Widgets in Tab order: siblings by TabOrder, a container's children after it.
void collect(twincontrol* parent, std::vector<twidget*>& out, bool showingonly) {
  std::vector<twidget*> kids;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<twidget*>(parent->Controls(i))) kids.push_back(w);
  // Stable, so widgets with the same TabOrder keep their order in the parent's list.
  std::stable_sort(kids.begin(), kids.end(), [](twidget* a, twidget* b) { return a->TabOrder() < b->TabOrder(); });
  for (auto* w : kids) {
    // Skipping a hidden container skips its children too, as the recursion is not reached.
    if (showingonly && !w->Showing()) continue;
    out.push_back(w);
    collect(w, out, showingonly);
  }
}

// The modal forms open now, innermost last.
std::vector<tform*>& modalforms() {
  static std::vector<tform*> forms;
  return forms;
}

bool isletter(int key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }
}  // namespace

void tform::setFont(const tfont& f) {
  font_.Assign(f);
  std::vector<twidget*> all;
  collect(this, all, false);
  for (auto* w : all)
    if (dynamic_cast<tform*>(w->Parent())) w->changed(wcFont);
}

void tform::setIcon(const ticon& icon) {
  if (window_) window_->seticon(icon);
}

void tform::CenterOnScreen() {
  // The whole monitor, panels included, as the system centres a dialog: the
  // main window's monitor, the primary one without a main window.
  std::vector<tmonitor> monitors = desktop().monitors();
  tform* main = application()->MainForm();
  trect area = monitors.empty() ? screeninfo().workarea()
               : main && main != this ? nearestmonitor(monitors, main->BoundsRect()).bounds
                                      : monitors.front().bounds;
  // The monitor is in screen pixels, the form's place in its own.
  const int k = WindowScale();
  area = {area.left / k, area.top / k, area.right / k, area.bottom / k};
  // A monitor of 1920 by 1080 at scale 2 gives an area of 960 by 540, where a form 300 wide starts
  // 330 from the left. A form larger than the area hangs over on both sides.
  SetBounds(area.left + (area.width() - Width()) / 2, area.top + (area.height() - Height()) / 2, Width(), Height());
}

// Null as soon as destruction has begun, even while the window still exists.
twidgethost* tform::widgethost() { return window_ && !destroying_ ? window_->widgethost() : nullptr; }

void tform::setActiveControl(twidget* w) {
  if (w && (!w->CanFocus() || w->Form() != this)) return;
  // Recorded before the peer takes the focus, so a switchactive for the same widget coming out of
  // focus() finds nothing to do.
  switchactive(w);
  // Runs even when w was active already; ShowModal relies on this to give the focus back to the
  // widget that had it.
  if (w && w->peer()) w->peer()->focus();
}

void tform::switchactive(twidget* w) {
  if (w == activecontrol_) return;
  twidget* old = activecontrol_;
  // Set before both hooks, so their handlers already see the new active control.
  activecontrol_ = w;
  if (old) old->FocusChanged(false);
  if (w) w->FocusChanged(true);
}

// Only the innermost modal form takes input; with none open, no form is blocked.
bool tform::InputBlocked() const { return !modalforms().empty() && modalforms().back() != this; }

bool tform::windowinputblocked() {
  if (!InputBlocked()) return false;
  modalforms().back()->BringToFront();
  return true;
}

bool tform::windowhostedkey(bool down, int key, tshiftstate shift) {
  // A blocked form swallows the key by reporting it as used.
  if (InputBlocked()) return true;
  bool used = false;
  guardedcall(this, [&] {
    int k = key;
    // The form sees keys first when it previews them or no widget holds the focus.
    bool preview = KeyPreview || !activecontrol_;
    if (preview) {
      if (down)
        KeyDown(k, shift);
      else
        KeyUp(k, shift);
    }
    // A handler that sets the key to 0 has taken it, and the dialog keys are not tried.
    if (k == 0) {
      used = true;
      return;
    }
    if (down) used = DialogKey(k, shift);
    // Without preview the form's own handlers come last and get only what DialogKey left. The
    // preview test keeps them from seeing one key twice.
    if (!used && !preview) {
      if (down)
        KeyDown(k, shift);
      else
        KeyUp(k, shift);
      used = k == 0;
    }
  });
  return used;
}

bool tform::DialogKey(int key, tshiftstate shift) {
  std::vector<twidget*> order;
  collect(this, order, true);
  twidget* focus = activecontrol_ && activecontrol_->CanFocus() ? activecontrol_ : nullptr;
  // The first match in Tab order wins; hidden buttons are not in the list and disabled ones are
  // passed over.
  auto findbutton = [&](bool wantdefault) -> tbutton* {
    for (auto* w : order)
      if (auto* b = dynamic_cast<tbutton*>(w))
        if ((wantdefault ? b->Default() : b->Cancel()) && b->EnabledAll()) return b;
    return nullptr;
  };

  if (key == vk::Tab) {
    if (shift & (ssCtrl | ssAlt)) return false;
    std::vector<twidget*> stops;
    for (auto* w : order)
      if (w->TabStop() && w->CanFocus()) stops.push_back(w);
    // Tab counts as used even when there is nowhere to go.
    if (stops.empty()) return true;
    auto it = std::find(stops.begin(), stops.end(), focus);
    int n = int(stops.size());
    int at = it == stops.end() ? -1 : int(it - stops.begin());
    // With 3 stops, Tab from 2 goes to (2 + 1) % 3 = 0 and Shift+Tab from 0 to (0 + 2) % 3 = 2. If
    // the focus is on no stop, at is -1: Tab goes to the first stop and Shift+Tab to the last.
    int next = (shift & ssShift) ? (at < 0 ? n - 1 : (at + n - 1) % n) : (at + 1) % n;
    setActiveControl(stops[std::size_t(next)]);
    return true;
  }
  if (shift & ssCtrl) return false;
  if (key == vk::Return) {
    // A focused button answers Return itself, ahead of the default button.
    tbutton* b = dynamic_cast<tbutton*>(focus);
    if (!b) b = findbutton(true);
    if (!b) return false;
    b->userclick();
    return true;
  }
  if (key == vk::Escape) {
    tbutton* b = findbutton(false);
    if (!b) return false;
    b->userclick();
    return true;
  }
  // A focused drop-down list steps through its items with the arrows, as the system's does.
  if (auto* c = dynamic_cast<tcombobox*>(focus); c && !(shift & ssAlt) && !c->Items().empty()) {
    int last = int(c->Items().size()) - 1, i = c->ItemIndex();
    // The result -2 stands for a key that does not move the selection. From index -1 both Up and
    // Down lead to item 0, and at either end the index stays where it is.
    int to = key == vk::Up || key == vk::Left    ? std::max(0, i - 1)
             : key == vk::Down || key == vk::Right ? std::min(last, i + 1)
             : key == vk::Home                    ? 0
             : key == vk::End                     ? last
                                                  : -2;
    if (to != -2) {
      c->userselect(to);
      return true;
    }
  }
  if (key == vk::Space && focus && !(shift & ssAlt)) {
    if (auto* b = dynamic_cast<tbutton*>(focus)) {
      b->userclick();
      return true;
    }
    if (auto* c = dynamic_cast<tcheckbox*>(focus)) {
      c->userclick();
      return true;
    }
    // Other widgets keep their Space: false lets the key travel on.
    return false;
  }
  // A bare letter works as an accelerator only where the focused widget would not take it as text;
  // with Alt it works everywhere.
  if (isletter(key) && ((shift & ssAlt) || !focus || !focus->TakesCharacters())) {
    for (auto* w : order) {
      // Disabled widgets are passed over, so a later one with the same letter can still answer.
      if (w->Accelerator() != key || !w->EnabledAll()) continue;
      w->Accelerate();
      return true;
    }
  }
  return false;
}

int tform::ShowModal() {
  // Thrown before any state changes, so there is nothing to undo.
  if (modal_ || !Enabled()) throw std::logic_error("cannot make a visible window modal");
  modalresult_ = mrNone;
  modal_ = true;
  bool freeafter = false;
  modalforms().push_back(this);
  // Ends the modal state however the function is left, also by an exception. The form is removed
  // by value, not popped, so the right entry goes even if it is not the last.
  struct tleave {
    tform* f;
    ~tleave() {
      f->modal_ = false;
      std::erase(modalforms(), f);
    }
  } leave{this};
  Show();
  BringToFront();
  if (!activecontrol_) {
    std::vector<twidget*> order;
    collect(this, order, true);
    for (auto* w : order)
      if (w->TabStop() && w->CanFocus()) {
        setActiveControl(w);
        break;
      }
  } else {
    setActiveControl(activecontrol_);
  }
  while (true) {
    // Set again on every pass: once the program is ending, CloseQuery is not asked and caNone is
    // overruled, so the loop cannot be held open.
    if (application()->Terminated()) modalresult_ = mrCancel;
    if (modalresult_ != mrNone) {
      // Closing the modal form: it may refuse, or ask to be freed.
      if (!application()->Terminated() && !CloseQuery()) {
        // A refusal clears the result; otherwise the next pass would ask again without a new
        // request to close.
        modalresult_ = mrNone;
      } else {
        tcloseaction action = caHide;
        guardedcall(this, [&] { DoClose(action); });
        if (action == caNone && !application()->Terminated()) {
          modalresult_ = mrNone;
        } else {
          freeafter = action == caFree;
          break;
        }
      }
    }
    // Handlers run in here, and a result they set is noticed on the next pass.
    eventloop().waitmessages();
  }
  // Read before Hide, so nothing that hiding sets off can alter the answer.
  int result = modalresult_;
  modal_ = false;
  Hide();
  // Posted because this call and its tleave still use the form; deleting it here would leave them
  // with a dead object.
  if (freeafter) eventloop().post([this] { delete this; });
  return result;
}

void tapplication::setIcon(const ticon& icon) {
  // Kept even when there is no main form yet to show it.
  icon_ = icon;
  if (MainForm()) MainForm()->setIcon(icon);
}
