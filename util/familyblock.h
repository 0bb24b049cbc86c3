// The blocks a family program publishes about itself: its window handle, or a
// list of handles, as text ended by NUL in a 256-byte block. The block lives
// as long as the returned object.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/os/sharedmemory.h"
#include "platform/ui/windowsystem.h"

// nullptr when the block cannot be made. Text past 255 bytes is cut, so a
// reader always finds the NUL within the block.
std::unique_ptr<tsharedmemory> publishblock(const std::string& name, const std::string& text);
std::unique_ptr<tsharedmemory> publishhandle(const std::string& name, hwnd handle);
// The published block says another text now (a window made anew has a new handle).
void rewriteblock(tsharedmemory& block, const std::string& text);
// Handles in decimal, separated by ",".
std::string handlelist(const std::vector<hwnd>& handles);

