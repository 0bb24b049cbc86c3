/*
 * Loads a graphic from the clipboard when the source is one, leaves other sources to the base
 * class, and passes progress reports on to the handler.
 */
#include "surface/graphicex.h"

#include "platform/graphics/clipboard.h"

// A null Source fails the cast and also goes to the base Assign.
void tgraphicex::Assign(tobject* Source) {
  if (auto* clip = dynamic_cast<tclipboard*>(Source)) {
    clip->Open();
    try {
      const unsigned format = ClipboardFormat();
      LoadFromClipboardFormat(format, clip->GetAsHandle(format), clip->GetPalette());
    } catch (...) {
      clip->Close();
      throw;
    }
    clip->Close();
    return;
  }
  tgraphic::Assign(Source);
}

void tgraphicex::Progress(tobject* Sender, tprogressstage Stage, std::uint8_t PercentDone, bool RedrawNow,
                          const trect& R, const std::string& Msg) {
  if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}
