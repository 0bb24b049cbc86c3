/*
 * Copies from the widget just the properties that sync's change flags name, and keeps a map from
 * widget to peer so that of() can find a widget's peer.
 */
#include "platform/fake/headlesswidgets.h"

#include "platform/ui/widgets.h"

namespace {
std::map<const twidget*, theadlesspeer*>& peers() {
  static std::map<const twidget*, theadlesspeer*> m;
  return m;
}
}  // namespace

theadlesspeer::theadlesspeer(twidget* w) : widget_(w) { peers()[w] = this; }

theadlesspeer::~theadlesspeer() {
  auto it = peers().find(widget_);
  // A newer peer for the same widget may have taken the entry, which then stays.
  if (it != peers().end() && it->second == this) peers().erase(it);
}

void theadlesspeer::sync(unsigned changes) {
  ++syncs;
  if (changes & wcBounds) bounds = widget_->FormRect();
  if (changes & wcVisible) visible = widget_->Showing();
  if (changes & wcEnabled) enabled = widget_->EnabledAll();
  if (changes & wcText) text = widget_->Caption();
  if (changes & wcFont) {
    fontfamily = widget_->Font().FaceFamily();
    // Heights are negated: -12 is kept as 12.
    fontsize = -widget_->Font().Height();
  }
}

theadlesspeer* theadlesspeer::of(const twidget* w) {
  auto it = peers().find(w);
  return it == peers().end() ? nullptr : it->second;
}
