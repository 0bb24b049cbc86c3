/*
 * Plays the user's part in the common dialogs: each call is recorded first, then whileopen runs,
 * and only then is an answer taken, so whileopen can still script the answer to the dialog it runs
 * in.
 */
#include "platform/fake/scripteddialogs.h"

namespace {
template <class T>
std::optional<T> next(std::deque<std::optional<T>>& script) {
  if (script.empty()) return std::nullopt;
  std::optional<T> a = std::move(script.front());
  script.pop_front();
  return a;
}
}  // namespace

bool tscripteddialogs::choosecolor(tcolor& color, tcustomcolors& custom) {
  colorcalls.push_back({color, custom});
  if (whileopen) whileopen();
  auto a = next(coloranswers);
  // On a cancel the caller's colour and custom colours stay as they were.
  if (!a) return false;
  color = a->color;
  if (a->custom) custom = *a->custom;
  return true;
}

bool tscripteddialogs::choosefont(tfontchoice& font, bool latinonly) {
  fontcalls.push_back({font, latinonly});
  if (whileopen) whileopen();
  auto a = next(fontanswers);
  if (!a) return false;
  font = *a;
  return true;
}

bool tscripteddialogs::openfile(const topenfilerequest& request, std::string& filename) {
  filecalls.push_back(request);
  if (whileopen) whileopen();
  auto a = next(fileanswers);
  if (!a) return false;
  filename = *a;
  return true;
}
