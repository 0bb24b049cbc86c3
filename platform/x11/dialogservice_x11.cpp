// The real common dialogs; without a display every dialog answers as cancelled.
#include "platform/ui/commondialogs.h"
#include "platform/x11/commondialogs_fltk.h"
#include "platform/x11/xdisplay.h"

namespace {
// Without a display the && stops before any dialog is built, so the call returns false and the
// caller's colour, font or file name stays untouched.
class tfltkdialogs : public tdialogservice {
 public:
  bool choosecolor(tcolor& color, tcustomcolors& custom) override {
    return xdisplayopen() && runcolordialog(color, custom);
  }
  bool choosefont(tfontchoice& font, bool latinonly) override {
    return xdisplayopen() && runfontdialog(font, latinonly);
  }
  bool openfile(const topenfilerequest& request, std::string& filename) override {
    return xdisplayopen() && runopenfiledialog(request, filename);
  }
};
}  // namespace

tdialogservice& realdialogservice() {
  // Built on the first call; later calls return the same object, which callers don't own.
  static tfltkdialogs real;
  return real;
}
