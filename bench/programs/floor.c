/* The floor of a 30 Hz X client: a 382 x 40 window that puts one pixel and
   flushes every 33 ms, nothing else. The comparison script measures every
   monitor against what this costs on the same machine. With --no-put it only
   wakes up and looks for events: what waking 30 times a second costs. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

int main(int argc, char** argv) {
  const int put = !(argc > 1 && strcmp(argv[1], "--no-put") == 0);
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  int s = DefaultScreen(d);
  Window w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, 382, 40, 0, 0, WhitePixel(d, s));
  XMapWindow(d, w);
  GC gc = XCreateGC(d, w, 0, NULL);
  char* px = calloc(1, 4);
  XImage* img = XCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, 0, px, 1, 1, 32, 0);
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (unsigned long n = 0;; ++n) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    if (put) {
      XPutPixel(img, 0, 0, n & 0xffffff);
      XPutImage(d, w, gc, img, 0, 0, (int)(n % 382), 20, 1, 1);
      XFlush(d);
    }
    next.tv_nsec += 33000000;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
  }
}
