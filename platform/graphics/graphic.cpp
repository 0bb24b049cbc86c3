/*
 * Carries the behaviour picture classes share and the tables that map file extensions and
 * clipboard formats to factories. Loading and saving by file name open the file here and hand a
 * stream to the derived class's LoadFromStream or SaveToStream. Assign passes the work to the
 * source's AssignTo, which raises unless overridden. Registrations and lookups meet in one
 * process-wide registry.
 */
#include "platform/graphics/graphic.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include "platform/os/files.h"

namespace {

// The class name a user reads in a conversion error ("tbitmap", "nil").
std::string classname(const tobject* o) {
  if (!o) return "nil";
  const char* mangled = typeid(*o).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A failed demangling leaves the mangled name in the message. The demangled buffer comes from
  // malloc, hence the free below.
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}

// Key form of an extension, used for registering and looking up alike: ".BMP" and "bmp" both
// become "bmp". One leading dot is dropped.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (!s.empty() && s.front() == '.') s.erase(0, 1);
  return s;
}

struct tregistry {
  std::vector<tfileformat> files;
  std::map<unsigned, tgraphicfactory> clipboard;
};

// Built on the first call, so registrations made during static initialisation find it ready
// whatever their order.
tregistry& registry() {
  static tregistry r;
  return r;
}

}  // namespace

void ReadBuffer(std::istream& in, void* buffer, std::size_t size) {
  if (size == 0) return;
  in.read(static_cast<char*>(buffer), std::streamsize(size));
  if (std::size_t(in.gcount()) != size) throw EReadError("Stream read error");
}

void WriteBuffer(std::ostream& out, const void* buffer, std::size_t size) {
  if (size == 0) return;
  out.write(static_cast<const char*>(buffer), std::streamsize(size));
  if (!out) throw EWriteError("Stream write error");
}

void tgraphic::Assign(tobject* source) {
  // The cast gives null for a nullptr source as well, so both cases reach the error below.
  if (auto* g = dynamic_cast<tgraphic*>(source)) {
    g->AssignTo(this);
    return;
  }
  throw EConvertError("Cannot assign a " + classname(source) + " to a " + classname(this));
}

void tgraphic::AssignTo(tobject* dest) {
  throw EConvertError("Cannot assign a " + classname(this) + " to a " + classname(dest));
}

void tgraphic::LoadFromFile(const std::string& filename) {
  // Read whole, as a regular file only: a folder or a FIFO in the picture's
  // place is refused with its reason (and a FIFO does not hang the reader).
  std::string content;
  if (!readwholefile(filename, content)) throw EFOpenError("Cannot open file \"" + filename + "\": No such file");
  std::istringstream in(std::move(content));
  LoadFromStream(in);
}

void tgraphic::SaveToFile(const std::string& filename) {
  std::ofstream out(filename, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + filename + "\"");
  SaveToStream(out);
  // Pushes buffered bytes out while a failure can still be raised; the stream's destructor would
  // swallow it.
  out.flush();
  if (!out) throw EWriteError("Stream write error");
}

void tgraphic::LoadFromClipboardFormat(unsigned, const hglobal&, const hpalette&) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

void tgraphic::SaveToClipboardFormat(unsigned&, hglobal&, hpalette&) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

void tgraphic::setModified(bool value) {
  if (value)
    Changed();
  else
    modified_ = false;
}

void tgraphic::Changed() {
  // Set before the event, so a handler already sees Modified as true and can clear it with
  // setModified(false).
  modified_ = true;
  if (OnChange) OnChange(this);
}

void RegisterFileFormat(const std::string& extension, const std::string& description,
                        tgraphicfactory create) {
  auto& files = registry().files;
  const std::string ext = lower(extension);
  auto it = std::find_if(files.begin(), files.end(), [&](const tfileformat& f) { return f.extension == ext; });
  tfileformat entry{ext, description, std::move(create)};
  if (it != files.end())
    *it = std::move(entry);
  else
    files.push_back(std::move(entry));
}

void RegisterClipboardFormat(unsigned format, tgraphicfactory create) {
  registry().clipboard[format] = std::move(create);
}

// The result points into the registry's vector: a later registration can move or replace the
// entry, so don't keep the pointer across one.
const tfileformat* FindFileFormat(const std::string& extension) {
  const std::string ext = lower(extension);
  for (const auto& f : registry().files)
    if (f.extension == ext) return &f;
  return nullptr;
}

tgraphicfactory FindClipboardFormat(unsigned format) {
  auto it = registry().clipboard.find(format);
  return it == registry().clipboard.end() ? tgraphicfactory() : it->second;
}

std::vector<tfileformat> FileFormats() { return registry().files; }
