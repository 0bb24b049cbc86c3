/*
 * Passes the request to whichever system systeminfo() returns.
 */
#include "platform/os/resourcemeter.h"

#include "platform/os/sysinfo.h"

std::unique_ptr<tresourcemeter> loadresourcemeter() { return systeminfo().loadresourcemeter(); }
