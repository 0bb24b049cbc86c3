// Whether a standard stream goes to a terminal, for tools that draw progress
// bars there and keep escape codes out of logs and pipes.
#pragma once

enum class tstandardstream { output, error };

bool isterminal(tstandardstream stream);
