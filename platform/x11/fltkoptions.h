// Internal to platform/: FLTK's options without FLTK's preference files.
#pragma once

// Sets FLTK's options to its own defaults and marks them read, before anything of FLTK asks for
// one: on its first question FLTK would read /etc/fltk/ and ~/.fltk/ and write both back (as
// root it rewrites /etc/fltk/fltk.org/fltk.prefs at every start), and Quellix keeps no files
// outside its own folders.
void usefltkdefaultoptions();
