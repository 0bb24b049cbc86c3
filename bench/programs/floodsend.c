/* Sends COUNT family messages that ask for a recapture (FM_RECAPTURE,
   FM_HARLUNEHOSTCHANGED, FM_TERVOHOSTCHANGED, FM_SURFACETOGGLELABEL,
   FM_SURFACESHOWLABEL in turn) to WINDOW, evenly over SECONDS, as a flood
   from a misbehaving family member would: floodsend WINDOW COUNT SECONDS. */
#include <X11/Xlib.h>
#include <stdlib.h>
#include <time.h>

/* The window may go while the flood goes on (a SIGTERM in its middle): no error ends the sender. */
static int ignore(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(ignore);
  const Window w = strtoul(argv[1], NULL, 0);
  const long count = atol(argv[2]), slices = 100;
  const double seconds = atof(argv[3]);
  const long kinds[] = {1700, 1699, 1697, 1709, 1710};
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_VANTOR_MESSAGE", False);
  e.xclient.format = 32;
  struct timespec start, at;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long slice = 0, sent = 0; slice < slices; ++slice) {
    double due = seconds * slice / slices;
    at.tv_sec = start.tv_sec + (time_t)due;
    at.tv_nsec = start.tv_nsec + (long)((due - (time_t)due) * 1e9);
    if (at.tv_nsec >= 1000000000) { at.tv_sec++; at.tv_nsec -= 1000000000; }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL);
    for (; sent < count * (slice + 1) / slices; ++sent) {
      e.xclient.data.l[0] = kinds[sent % 5];
      XSendEvent(d, w, False, NoEventMask, &e);
    }
    XFlush(d);
  }
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
