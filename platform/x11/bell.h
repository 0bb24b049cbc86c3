// The display's bell: the system beep on a desktop without a sound device.
#pragma once

// False when there is no display to ring.
bool displaybell();
