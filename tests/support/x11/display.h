// Every program in tests/x11 talks to an X server. Without DISPLAY its tests
// are skipped, with one line that says so, unless the program starts a server
// of its own (tx11server).
#pragma once

// Called by an environment that starts its own server before the first test.
void ownserverstarts();
