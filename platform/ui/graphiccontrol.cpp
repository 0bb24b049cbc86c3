/*
 * Lets a control draw through its direct parent's canvas: it borrows the parent's view, shifts the
 * origin by its own position and narrows the clip to its rectangle. After painting, ShowPainted
 * converts the painted part back to parent coordinates and has the parent show it. Screen
 * positions instead need a climb through the whole chain of parents.
 */
#include "platform/ui/graphiccontrol.h"

#include "platform/graphics/canvas.h"
#include "platform/ui/form.h"

tgraphiccontrol::tgraphiccontrol(tcomponent* owner) : tcontrol(owner) {}

tgraphiccontrol::~tgraphiccontrol() = default;

tcanvas* tgraphiccontrol::Canvas() {
  twincontrol* parent = Parent();
  if (!parent) return nullptr;
  tcanvas* pc = parent->childcanvas();
  if (!pc || !pc->HandleAllocated()) return nullptr;
  if (!canvas_) canvas_ = std::make_unique<tcanvas>();
  // Re-pointed every time: the parent's buffer may have moved or grown.
  canvas_->setView(pc->View());
  tpoint po = pc->Origin();
  canvas_->setOrigin({po.x + Left(), po.y + Top()});
  trect clip = ClientRect();
  trect pclip = pc->ClipRect();
  // An empty parent clip restricts nothing, so only a non-empty one is moved into this control's
  // coordinates: with Left at 10, a parent clip starting at 30 starts at 20 here.
  if (!pclip.empty()) {
    trect mine{pclip.left - Left(), pclip.top - Top(), pclip.right - Left(), pclip.bottom - Top()};
    clip = intersectrect(clip, mine);
    // Nothing of the control can be drawn; an empty clip would mean "no
    // clip", so clip to a pixel far outside any buffer instead.
    if (clip.empty()) clip = {-1000000, -1000000, -999999, -999999};
  }
  canvas_->setClipRect(clip);
  return canvas_.get();
}

tpoint tgraphiccontrol::ClientOrigin() const {
  tpoint p{Left(), Top()};
  for (twincontrol* c = Parent(); c; c = c->Parent()) {
    // A form ends the climb, because its own position plus its client area's offset completes the
    // sum.
    if (tform* form = c->asform()) {
      trect client = form->ClientArea();
      p.x += form->Left() + client.left;
      p.y += form->Top() + client.top;
      break;
    }
    p.x += c->Left();
    p.y += c->Top();
  }
  return p;
}

void tgraphiccontrol::VisibleChanged() {
  twincontrol* parent = Parent();
  if (loading() || !parent || parent->loading()) return;
  if (Visible())
    Repaint();
  else
    parent->Repaint();
}

void tgraphiccontrol::ShowPainted() { ShowPainted(ClientRect()); }

void tgraphiccontrol::ShowPainted(const trect& r) {
  trect mine = intersectrect(r, ClientRect());
  if (twincontrol* parent = Parent(); parent && !mine.empty())
    parent->ShowRect({mine.left + Left(), mine.top + Top(), mine.right + Left(), mine.bottom + Top()});
}
