#pragma once
#include <string>

// Full path of the running executable ("/proc/self/exe" resolved); empty when unknown.
std::string executablepath();
