/*
 * Alternates the application's message handling with a server round trip, testing the condition
 * after each pair.
 */
#include "support/x11/loop.h"

#include <chrono>
#include <thread>

#include "platform/ui/application.h"

bool rununtil(Display* d, const std::function<bool()>& pred, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    application()->ProcessMessages();
    XSync(d, False);
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A condition met during the last sleep still counts.
  return pred();
}
