// Internal to platform/x11: the FLTK common dialogs behind tdialogservice.
#pragma once
#include "platform/ui/commondialogs.h"

bool runcolordialog(tcolor& color, tcustomcolors& custom);
bool runfontdialog(tfontchoice& font, bool latinonly);
bool runopenfiledialog(const topenfilerequest& request, std::string& filename);
