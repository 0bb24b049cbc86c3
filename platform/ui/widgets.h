// Dialog controls: thin wrappers that keep the state the dialogs read and
// write (text, checked, items, item index, enabled, visible, bounds, font) and
// fire the events; a peer from the form's widget host shows them on screen.
// Without a host (headless) they behave the same, only nothing is drawn.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/ui/control.h"
#include "platform/graphics/icon.h"
#include "platform/ui/widgethost.h"

class tform;

// Modal results a button hands to its form.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum twidgetkind {
  wkLabel,
  wkButton,
  wkCheckBox,
  wkEdit,
  wkComboBox,
  wkNotebook,
  wkPage,
  wkStatusBar,
  wkImage,
  wkBevel,
  wkTreeView,
  wkCustom,  // a control that paints itself on its own canvas
};

enum talignment { taLeftJustify, taRightJustify, taCenter };

class twidget : public twincontrol {
 public:
  twidget(tcomponent* owner, twidgetkind kind);
  ~twidget() override;

  twidgetkind Kind() const { return kind_; }
  void setParent(twincontrol* parent) override;
  // The form the widget sits on (through its parents), or nullptr.
  tform* Form() const;
  // Bounds in the form's client coordinates.
  trect FormRect() const;
  // Visible itself and every parent up to the form.
  bool Showing() const;
  // Enabled itself and every parent up to the form.
  bool EnabledAll() const;

  // Caption and Text are one string, as for the system's controls.
  const std::string& Caption() const { return caption_; }
  void setCaption(const std::string& c);
  const std::string& Text() const { return caption_; }
  void setText(const std::string& t) { setCaption(t); }

  // The widget's own font, or its parent's while ParentFont.
  const tfont& Font() const;
  void setFont(const tfont& f);
  bool ParentFont() const { return parentfont_; }
  void setParentFont(bool p);

  int TabOrder() const { return taborder_; }
  void setTabOrder(int t) { taborder_ = t; }
  bool TabStop() const { return tabstop_; }
  void setTabStop(bool t) { tabstop_ = t; }
  // Kinds that can hold the keyboard focus at all.
  virtual bool TakesFocus() const { return false; }
  // Kinds whose keys are characters (letters go to them, not to accelerators).
  virtual bool TakesCharacters() const { return false; }
  bool CanFocus() const { return TakesFocus() && Showing() && EnabledAll(); }
  bool Focused() const;
  void SetFocus();
  // The "&" letter of the caption in upper case, 0 for none ("&&" is a plain "&").
  int Accelerator() const;
  // What the accelerator does: the default focuses the widget.
  virtual void Accelerate();

  twidgetpeer* peer() const { return peer_.get(); }
  // Tells the peer (and, for bounds, visibility and font, the children's peers).
  void changed(unsigned what);
  // The user moved the focus here on screen.
  void userfocused();

 protected:
  void BoundsChanged(const trect& old) override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  virtual void CaptionChanged() {}

 private:
  void attach();
  void detach();
  void forchildren(const std::function<void(twidget*)>& fn);

  twidgetkind kind_;
  std::unique_ptr<twidgetpeer> peer_;
  std::string caption_;
  tfont font_;
  bool parentfont_ = true;
  int taborder_ = 0;
  bool tabstop_ = true;

 public:
  // The form's active control became (or stopped being) this widget.
  virtual void FocusChanged(bool /*focused*/) {}
};

// Static text; its accelerator focuses FocusControl.
class tlabel : public twidget {
 public:
  explicit tlabel(tcomponent* owner);
  twidget* FocusControl = nullptr;
  // Sizes the label to its text (the text's extent in the label's font).
  bool AutoSize() const { return autosize_; }
  void setAutoSize(bool a);
  talignment Alignment() const { return alignment_; }
  void setAlignment(talignment a);
  // A transparent label shows the form's picture behind its text; otherwise Color fills it.
  bool Transparent() const { return transparent_; }
  void setTransparent(bool t);
  tcolor Color() const { return color_; }
  void setColor(tcolor c);
  void Accelerate() override;
  void adjustsize();

 protected:
  void CaptionChanged() override { adjustsize(); }

 private:
  bool autosize_ = true;
  talignment alignment_ = taLeftJustify;
  bool transparent_ = true;
  tcolor color_ = clBtnFace;
};

// A push button. Clicking hands ModalResult to the form, then fires OnClick.
class tbutton : public twidget {
 public:
  explicit tbutton(tcomponent* owner);
  bool TakesFocus() const override { return true; }
  // Enter presses the default button (unless another button has the focus),
  // Escape the cancel button.
  bool Default() const { return default_; }
  void setDefault(bool d);
  bool Cancel() const { return cancel_; }
  void setCancel(bool c) { cancel_ = c; }
  int ModalResult = mrNone;
  void Click() override;
  void Accelerate() override { if (EnabledAll() && Showing()) Click(); }
  // The user pressed the button on screen (or its key).
  void userclick() { Click(); }

 private:
  bool default_ = false;
  bool cancel_ = false;
};

// A check box; a change of Checked (by code or by the user) fires OnClick.
class tcheckbox : public twidget {
 public:
  explicit tcheckbox(tcomponent* owner);
  bool TakesFocus() const override { return true; }
  bool Checked() const { return checked_; }
  void setChecked(bool c);
  void Accelerate() override;
  void userclick() { setChecked(!checked_); }

 private:
  bool checked_ = false;
};

// A single-line edit; every change of Text fires OnChange.
class tedit : public twidget {
 public:
  explicit tedit(tcomponent* owner);
  bool TakesFocus() const override { return true; }
  bool TakesCharacters() const override { return true; }
  bool ReadOnly() const { return readonly_; }
  void setReadOnly(bool r);
  tcolor Color() const { return color_; }
  void setColor(tcolor c);
  tnotifyevent OnChange;
  // The user typed: the text on screen is now t.
  void usertext(const std::string& t) { setText(t); }

 protected:
  void CaptionChanged() override;

 private:
  bool readonly_ = false;
  tcolor color_ = clWindow;
};

// A drop-down list (no free text). Setting ItemIndex by code fires nothing;
// the user's choice fires OnChange.
class tcombobox : public twidget {
 public:
  explicit tcombobox(tcomponent* owner);
  bool TakesFocus() const override { return true; }
  bool TakesCharacters() const override { return true; }
  const std::vector<std::string>& Items() const { return items_; }
  void setItems(const std::vector<std::string>& items);
  void addItem(const std::string& item);
  void clearItems() { setItems({}); }
  int ItemIndex() const { return itemindex_; }
  // Out of range: -1 (nothing chosen).
  void setItemIndex(int i);
  // The chosen item's text, empty without one.
  std::string Text() const;
  int DropDownCount = 8;
  tnotifyevent OnChange;
  void userselect(int i);

 private:
  std::vector<std::string> items_;
  int itemindex_ = -1;
};

// One page of a notebook; its controls are its children.
class tpage : public twidget {
 public:
  explicit tpage(tcomponent* owner);
};

// A stack of pages of which one shows.
class tnotebook : public twidget {
 public:
  explicit tnotebook(tcomponent* owner);
  // Makes one page per caption (replacing none that exist: pages are added).
  tpage* addPage(const std::string& caption);
  int PageCount() const { return int(pages_.size()); }
  tpage* Page(int i) const { return pages_[std::size_t(i)]; }
  int PageIndex() const { return pageindex_; }
  // Out of range: ignored.
  void setPageIndex(int i);
  std::vector<std::string> Pages() const;
  tnotifyevent OnPageChanged;

 protected:
  void BoundsChanged(const trect& old) override;

 private:
  std::vector<tpage*> pages_;
  int pageindex_ = -1;
};

struct tstatuspanel {
  std::string text;
  int width = 50;
};

// A status bar along the bottom of its parent.
class tstatusbar : public twidget {
 public:
  explicit tstatusbar(tcomponent* owner);
  void setParent(twincontrol* parent) override;
  const std::vector<tstatuspanel>& Panels() const { return panels_; }
  void setPanels(const std::vector<tstatuspanel>& p);
  bool SimplePanel() const { return simple_; }
  void setSimplePanel(bool s);
  static constexpr int defaultheight = 19;

 private:
  std::vector<tstatuspanel> panels_;
  bool simple_ = false;
};

// A picture.
class timage : public twidget {
 public:
  explicit timage(tcomponent* owner);
  const ticonimage& Picture() const { return picture_; }
  void setPicture(const ticonimage& p);
  bool Center() const { return center_; }
  void setCenter(bool c);
  bool Stretch() const { return stretch_; }
  void setStretch(bool s);

 private:
  ticonimage picture_;
  bool center_ = false, stretch_ = false;
};

enum tbevelshape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum tbevelstyle { bsLowered, bsRaised };

// A sunken or raised line or box.
class tbevel : public twidget {
 public:
  explicit tbevel(tcomponent* owner);
  tbevelshape Shape() const { return shape_; }
  void setShape(tbevelshape s);
  tbevelstyle Style() const { return style_; }
  void setStyle(tbevelstyle s);

 private:
  tbevelshape shape_ = bsBox;
  tbevelstyle style_ = bsLowered;
};

// Strips the accelerator marks: "次へ(&N)" -> "次へ(N)", "&&" -> "&".
std::string stripaccelerators(const std::string& caption);
