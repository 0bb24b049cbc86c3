/*
 * Builds the about window control by control and answers its events. The constructor lays out the
 * controls at fixed places and binds the three handlers before AfterConstruction runs. The title,
 * code name, build and source texts stay unset here; tversiondialog::Execute fills them in between
 * construction and ShowModal. FormCreate supplies the picture, and the key and close handlers end
 * the window.
 */
#include "dialogs/_versionform.h"

#include "dialogs/programicon.h"
#include "platform/ui/application.h"
#include "platform/ui/scale.h"

const char* const versionformsystemsline = "For Linux desktops on X11 (Xorg and XWayland).";

namespace {
tfont arial(tcolor color) {
  tfont f;
  f.setName("Arial");
  f.setHeight(-11);
  f.setColor(color);
  return f;
}

// The form is both owner and parent; the parent is set last, when name and bounds are already in
// place.
template <class T>
T* place(Tversionform* form, const char* name, int left, int top, int width, int height) {
  auto* c = new T(form);
  c->setname(name);
  c->SetBounds(left, top, width, height);
  c->setParent(form);
  return c;
}

const ticon& applicationicon() { return application()->Icon().Empty() ? programicon() : application()->Icon(); }
}  // namespace

Tversionform::Tversionform(tcomponent* owner) : tform(owner) {
  setname("versionform");
  setCaption("バージョン情報 - About");
  setBorderStyle(bsDialog);
  setClientWidth(379);
  setClientHeight(145);
  // Lets FormKeyDown see Enter and Escape even while the edit has the focus.
  KeyPreview = true;
  tfont f;
  f.setName("ＭＳ Ｐゴシック");
  f.setHeight(-12);
  setFont(f);
  setIcon(applicationicon());

  IconImage = place<timage>(this, "IconImage", 17, 16, 32, 33);
  applicationnameedit = place<tedit>(this, "applicationnameedit", 64, 16, 289, 22);
  applicationnameedit->setReadOnly(true);
  applicationnameedit->setColor(clBtnFace);
  applicationnameedit->setFont(arial(clBlack));
  projectnamelabel = place<tlabel>(this, "projectnamelabel", 64, 40, 0, 0);
  projectnamelabel->setFont(arial(clBlack));
  builddatelabel = place<tlabel>(this, "builddatelabel", 64, 56, 0, 0);
  builddatelabel->setFont(arial(clBlue));
  Label1 = place<tlabel>(this, "Label1", 64, 72, 0, 0);
  Label1->setFont(arial(clBlack));
  Label1->setCaption(versionformsystemsline);
  sourcelabel = place<tlabel>(this, "sourcelabel", 64, 88, 0, 0);
  sourcelabel->setFont(arial(clBlack));

  CenterOnScreen();
  OnCreate = [this](tobject* s) { FormCreate(s); };
  OnClose = [this](tobject* s, tcloseaction& a) { FormClose(s, a); };
  OnKeyDown = [this](tobject* s, int& k, tshiftstate sh) { FormKeyDown(s, k, sh); };
  AfterConstruction();
}

void Tversionform::FormCreate(tobject*) {
  // The picture's pixels are the screen's: at a larger scale the icon is drawn
  // afresh at that size, crisp, rather than enlarged.
  const int size = 32 * displayscale();
  // programicon() holds 16 and 32 pixel pictures only, so at scale 2, where size is 64, it is
  // rendered anew. An application's own icon cannot be redrawn and is shown as Image gives it.
  const ticon& icon = applicationicon();
  const ticonimage* im = icon.Image(size);
  if (im && im->width != size && icon == programicon()) {
    IconImage->setPicture(renderprogramicon(size));
  } else if (im) {
    IconImage->setPicture(*im);
  }
}

// Execute counts on this: it deletes the window itself only when ShowModal throws.
void Tversionform::FormClose(tobject*, tcloseaction& action) { action = caFree; }

void Tversionform::FormKeyDown(tobject*, int& key, tshiftstate) {
  if (key == vk::Escape || key == vk::Return) {
    setModalResult(mrOk);
    key = 0;
  }
}
