#include "platform/x11/fltkoptions.h"

#include <FL/Fl.H>

namespace {
using toptions = unsigned char[Fl::OPTION_LAST];
unsigned char* optionsread();
toptions* optionvalues();

// FLTK keeps the options and their "read" mark private, and has no switch for its preference
// files before 1.4. An explicit instantiation may name private members; the friends hand them out.
template <unsigned char* Read, toptions* Values>
struct toptionsaccess {
  friend unsigned char* optionsread() { return Read; }
  friend toptions* optionvalues() { return Values; }
};
template struct toptionsaccess<&Fl::options_read_, &Fl::options_>;
}  // namespace

void usefltkdefaultoptions() {
  if (*optionsread()) return;
  toptions& values = *optionvalues();
  // What FLTK itself assumes where no preference file says otherwise.
  values[Fl::OPTION_ARROW_FOCUS] = 0;
  values[Fl::OPTION_VISIBLE_FOCUS] = 1;
  values[Fl::OPTION_DND_TEXT] = 1;
  values[Fl::OPTION_SHOW_TOOLTIPS] = 1;
  values[Fl::OPTION_FNFC_USES_GTK] = 1;
  *optionsread() = 1;
}
