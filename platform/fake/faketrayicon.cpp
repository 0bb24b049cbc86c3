/*
 * Keeps the newest icon in lasticon, so a test can reach an icon that the factory made for other
 * code.
 */
#include "platform/fake/faketrayicon.h"

#include "platform/ui/desktop.h"

namespace {
tfaketrayicon* lasticon = nullptr;
}

tfaketrayicon::tfaketrayicon(ttrayiconowner* owner) : owner_(owner) { lasticon = this; }

tfaketrayicon::~tfaketrayicon() {
  // Destroying an older icon leaves the newer one in place.
  if (lasticon == this) lasticon = nullptr;
}

bool tfaketrayicon::add() {
  // Set even without a tray, so docked() turns true if one appears later.
  isadded = true;
  ++adds;
  return desktop().hastray();
}

bool tfaketrayicon::docked() const { return isadded && desktop().hastray(); }

std::intptr_t tfaketrayicon::send(unsigned mousemessage) { return owner_->traymessage(WM_USER, 0, mousemessage); }

tfaketrayicon* tfaketrayicon::last() { return lasticon; }

void usefaketrayicons() {
  settrayiconfactory([](ttrayiconowner* owner) -> std::unique_ptr<ttrayicon> {
    return std::make_unique<tfaketrayicon>(owner);
  });
}
