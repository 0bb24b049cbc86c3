// A font description as the forms and profiles name it: face name, height or
// point size (at 96 pixels per inch), style and colour. Names are matched to
// the installed faces after the substitution table ("Arial" is served by
// Liberation Sans, "ＭＳ Ｐゴシック" by IPAPGothic, ...) and then by fontconfig.
#pragma once
#include <memory>
#include <string>

#include "platform/types.h"

struct tfontstrike;  // resolved face at one pixel size (platform/draw)

class tfont {
 public:
  static constexpr int pixelsperinch = 96;

  // "ＭＳ Ｐゴシック", 9 points, no style, clWindowText.
  tfont();

  const std::string& Name() const { return name_; }
  void setName(const std::string& name);
  // Negative: the character height in pixels (the em size); positive: the
  // cell height (ascent + descent); 0: the default size.
  int Height() const { return height_; }
  void setHeight(int height);
  // Points: -Height * 72 / 96, rounded (a positive height gives a negative size).
  int Size() const;
  void setSize(int points);
  tfontstyles Style() const { return style_; }
  void setStyle(tfontstyles style);
  tcolor Color() const { return color_; }
  void setColor(tcolor color) { color_ = color; }
  // Glyphs are drawn this many times their height (a picture made for a many-dots-per-inch
  // screen); Height and Size keep their meaning at 96 dpi, as the settings store them.
  int Scale() const { return scale_; }
  void setScale(int scale);

  void Assign(const tfont& other);
  friend bool operator==(const tfont& a, const tfont& b) {
    return a.name_ == b.name_ && a.height_ == b.height_ && a.style_ == b.style_ && a.color_ == b.color_ &&
           a.scale_ == b.scale_;
  }

  // The family of the face that serves this font after substitution and
  // matching (e.g. "Liberation Sans" for "Arial").
  std::string FaceFamily() const;
  // The file of that face.
  std::string FaceFile() const;

  // Rows by which the glyphs of printable ASCII reach below the cell (a face whose descenders
  // pass its declared descent); 0 for most faces. Worked out once per strike.
  int DescentOverhang() const;

  // The resolved strike, looked up once per change of name, height or style and held meanwhile.
  const tfontstrike& strike() const;

 private:
  std::string name_;
  int height_;
  tfontstyles style_ = 0;
  tcolor color_ = clWindowText;
  int scale_ = 1;
  mutable std::shared_ptr<const tfontstrike> strike_;
};
