// Internal to platform/x11: work the real event loop does for the X side.
#pragma once

using tloopcallback = void (*)(void*);

// A check runs after every turn of the loop that ran timers or window events,
// before it sleeps (FLTK's checks and the loop's own turns alike).
void addloopcheck(tloopcallback fn, void* arg);
void removeloopcheck(tloopcallback fn, void* arg);

// One-shot timeouts on the loop's own timers, which fire whether FLTK is
// waiting or not (FLTK's timeouts run only while FLTK waits). Adding one for
// a pair already waiting moves it.
void addlooptimeout(double seconds, tloopcallback fn, void* arg);
void removelooptimeout(tloopcallback fn, void* arg);

// Lets the loop run again after terminate(), for programs that run it more than once.
void restartloop();
