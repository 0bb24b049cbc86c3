// What the family tests share: flushing the library's X connection, and
// waiting for a tool's published window.
#pragma once
#include <algorithm>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/os/sharedmemory.h"
#include "platform/ui/windowsystem.h"
#include "platform/x11/xdisplay.h"
#include "platform/x11/xmessage.h"
#include "support/x11/pixels.h"
#include "support/x11/windows.h"
#include "toolprocess.h"
#include "util/systemhelpers.h"

// Our requests reach the server now (the program's loop would flush them).
inline void flushx() {
  if (xdisplay()) XSync(xdisplay(), False);
}

// The window named by a handle block once it names one; 0 when it did not in time.
// True once w stands in the list of top-level windows a broadcast goes to: while the window
// manager is still framing a new window, its frame stands there instead.
inline bool reachedbybroadcast(hwnd w, double seconds = 10) {
  return eventually(
      [&] {
        auto all = windowsystem().enumwindows();
        return std::find(all.begin(), all.end(), w) != all.end();
      },
      seconds);
}

inline hwnd publishedwindow(const std::string& block, double seconds = 10) {
  hwnd found = 0;
  eventually(
      [&] {
        std::int64_t h = readhandleblock(block);
        if (h > 0 && windowsystem().iswindow(hwnd(h))) found = hwnd(h);
        return found != 0;
      },
      seconds);
  return found;
}

// The console's two blocks as a console that crashed might leave them: each
// 256 bytes, starting with the text given.
struct tleftconsole {
  std::unique_ptr<tsharedmemory> hwndblock, faceblock;
};
inline tleftconsole leaveconsoleblocks(const std::string& hwndtext, const std::string& facetext) {
  tleftconsole left{tsharedmemory::create("MurrelHWnd", 256), tsharedmemory::create("MurrelFace", 256)};
  auto put = [](const std::unique_ptr<tsharedmemory>& block, const std::string& text) {
    if (block) std::memcpy(block->data(), text.c_str(), std::min<std::size_t>(text.size() + 1, 256));
  };
  put(left.hwndblock, hwndtext);
  put(left.faceblock, facetext);
  return left;
}
