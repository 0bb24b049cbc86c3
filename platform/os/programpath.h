#pragma once
#include <string>
#include <vector>

// Full path of the running executable ("/proc/self/exe" resolved); empty when unknown.
std::string executablepath();

// The command line's arguments after the program name, as main() got them.
void setcommandline(int argc, char** argv);
int paramcount();
// Argument i counted from 1; empty when there is none.
std::string paramstr(int i);
