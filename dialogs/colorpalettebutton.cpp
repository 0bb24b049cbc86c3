/*
 * Paints a 20 x 20 swatch and turns Space into a double-click. Changes of colour and focus each
 * ask for a repaint, and Paint then picks one of three looks from Enabled, Focused and color_.
 */
#include "dialogs/colorpalettebutton.h"

tcolorpalettebutton::tcolorpalettebutton(tcomponent* owner) : tcustomcontrol(owner) {
  setTabStop(false);
  SetBounds(Left(), Top(), 20, 20);
}

void tcolorpalettebutton::setColor(tcolor c) {
  if (c == color_) return;
  color_ = c;
  Repaint();
}

void tcolorpalettebutton::Click() {
  tcustomcontrol::Click();
  SetFocus();
}

void tcolorpalettebutton::KeyDown(int& key, tshiftstate shift) {
  tcustomcontrol::KeyDown(key, shift);
  // Tested after the base class has run, so a key it cleared no longer counts.
  if (key == vk::Space) DblClick();
}

void tcolorpalettebutton::DoEnter() {
  tcustomcontrol::DoEnter();
  Repaint();
}

void tcolorpalettebutton::DoExit() {
  tcustomcontrol::DoExit();
  Repaint();
}

void tcolorpalettebutton::sunkenedge(tcanvas& c) {
  int w = Width(), h = Height();
  c.Pen().setColor(clGray);
  c.MoveTo(0, 0);
  c.LineTo(0, h);
  c.MoveTo(0, 0);
  c.LineTo(w, 0);
  c.Pen().setColor(clWhite);
  // Starts at x = 1 to leave the gray left edge its lowest pixel.
  c.MoveTo(1, h - 1);
  c.LineTo(w - 1, h - 1);
  c.MoveTo(w - 1, 0);
  c.LineTo(w - 1, h);
}

void tcolorpalettebutton::Paint() {
  tcanvas* c = Canvas();
  if (!c) return;
  int w = Width(), h = Height();
  c->Pen().setStyle(psSolid);
  c->Brush().setStyle(bsSolid);
  if (!Enabled()) {
    c->Pen().setColor(clSilver);
    c->Brush().setColor(clSilver);
    c->Rectangle(0, 0, w, h);
    sunkenedge(*c);
    return;
  }
  c->Pen().setColor(color_);
  c->Brush().setColor(color_);
  c->Rectangle(0, 0, w, h);
  if (Focused()) {
    c->Pen().setColor(clBlack);
    // A clear brush keeps the colour just filled; only the frame is added.
    c->Brush().setStyle(bsClear);
    c->Rectangle(0, 0, w, h);
    return;
  }
  sunkenedge(*c);
}
