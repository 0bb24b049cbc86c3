/*
 * Forwards the request to whichever system object systeminfo() currently returns.
 */
#include "platform/resourcemeter.h"

#include "platform/sysinfo.h"

std::unique_ptr<tresourcemeter> loadresourcemeter() { return systeminfo().loadresourcemeter(); }
