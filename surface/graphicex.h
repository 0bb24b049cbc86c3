// The base of the program's own picture classes: a platform graphic with a
// palette, a clipboard format and progress events for long operations.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/graphic.h"
#include "platform/graphics/palette.h"
#include "platform/types.h"

enum tprogressstage { psStarting = 0, psRunning = 1, psEnding = 2 };

using tprogressevent = std::function<void(tobject* Sender, tprogressstage Stage, std::uint8_t PercentDone,
                                          bool RedrawNow, const trect& R, const std::string& Msg)>;

class tgraphicex : public tgraphic {
 public:
  tprogressevent OnProgress;

  virtual hpalette GetPalette() = 0;
  virtual void SetPalette(hpalette Value) = 0;
  virtual std::uint16_t ClipboardFormat() = 0;

  // From the clipboard (in this graphic's clipboard format; the clipboard is
  // closed again whatever happens), else the platform's Assign.
  void Assign(tobject* Source) override;

  // Fires OnProgress when it is assigned.
  virtual void Progress(tobject* Sender, tprogressstage Stage, std::uint8_t PercentDone, bool RedrawNow,
                        const trect& R, const std::string& Msg);
};
