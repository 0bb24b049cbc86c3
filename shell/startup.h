// The program entry: one copy per executable name, the main window, the loop.
#pragma once
#include "platform/os/instancelock.h"
#include "util/sourceurl.h"

bool isanotherinstancerunning();
tlockhandle createinstancemutex();
void releaseinstancemutex(tlockhandle h);

// Runs Quellix from start to end and returns the exit code.
int quellixmain(int argc, char** argv);
// The same once the display is known to be there (tests run it headless);
// with a source, a strip of that machine's figures.
int runquellix(const tsourceurl* source = nullptr);
// The single-instance lock's name: the executable's, and the source's host and port.
std::string instancename();
