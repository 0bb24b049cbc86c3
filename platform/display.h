// The display the program's windows live on.
#pragma once

// Opens the X display named by DISPLAY once; false when there is none.
bool opendisplay();
