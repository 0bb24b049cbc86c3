// The base of every picture class: size, emptiness, the modified flag and
// change event, stream and file storage, clipboard exchange, drawing onto a
// canvas and the Assign/AssignTo protocol; also the registry of picture
// formats by file extension and clipboard format.
#pragma once
#include "platform/exceptions.h"
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/os/globalmemory.h"
#include "platform/graphics/palette.h"
#include "platform/types.h"

class tcanvas;

// Reads exactly size bytes or raises EReadError.
void ReadBuffer(std::istream& in, void* buffer, std::size_t size);
// Writes all size bytes or raises EWriteError.
void WriteBuffer(std::ostream& out, const void* buffer, std::size_t size);

class tgraphic : public tobject {
 public:
  tgraphic() = default;
  ~tgraphic() override = default;
  tgraphic(const tgraphic&) = delete;
  tgraphic& operator=(const tgraphic&) = delete;

  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }
  bool Empty() const { return GetEmpty(); }

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual bool GetEmpty() const = 0;

  // Draws the whole picture stretched into rect, combined with what is on the
  // canvas by the canvas's CopyMode.
  virtual void Draw(tcanvas& canvas, const trect& rect) = 0;

  // Takes the picture of source. The base asks source to AssignTo this
  // graphic and raises EConvertError when source is nullptr or no graphic.
  virtual void Assign(tobject* source);
  // Gives this picture to dest; the base raises EConvertError
  // ("Cannot assign a <this class> to a <dest class>").
  virtual void AssignTo(tobject* dest);

  virtual void LoadFromStream(std::istream& stream) = 0;
  virtual void SaveToStream(std::ostream& stream) = 0;
  // Binary files; EFOpenError / EFCreateError when the file cannot be had.
  void LoadFromFile(const std::string& filename);
  void SaveToFile(const std::string& filename);

  // The base raises EInvalidGraphic: a graphic without a clipboard format.
  virtual void LoadFromClipboardFormat(unsigned format, const hglobal& data, const hpalette& palette);
  virtual void SaveToClipboardFormat(unsigned& format, hglobal& data, hpalette& palette);

  bool Modified() const { return modified_; }
  // Setting true goes through Changed (and so fires OnChange).
  void setModified(bool value);

  tnotifyevent OnChange;

  // Marks the graphic modified and fires OnChange.
  virtual void Changed();

 private:
  bool modified_ = false;
};

// The picture formats the program knows, for loading by file name or from
// the clipboard.
using tgraphicfactory = std::function<std::unique_ptr<tgraphic>()>;
struct tfileformat {
  std::string extension;  // lower case, without the dot
  std::string description;
  tgraphicfactory create;
};
// A later registration of the same extension or format replaces the earlier.
void RegisterFileFormat(const std::string& extension, const std::string& description,
                        tgraphicfactory create);
void RegisterClipboardFormat(unsigned format, tgraphicfactory create);
// nullptr / empty function when nothing is registered (extension matched
// without regard to case).
const tfileformat* FindFileFormat(const std::string& extension);
tgraphicfactory FindClipboardFormat(unsigned format);
std::vector<tfileformat> FileFormats();
