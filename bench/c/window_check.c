/* Watches for the first top-level window that another client maps, waits
 * until pixel (X, Y) of it is black while (BX, BY) is not (so the lines
 * are drawn, not just a dark window), then asks it to close as the close
 * button would. Prints "ready" once it is watching, then one of "drawn",
 * "mapped" (mapped but never drawn) or "none" before TIMEOUT_MS.
 * usage: window_check X Y BX BY TIMEOUT_MS */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int ignore(Display *display, XErrorEvent *error) {
  (void)display, (void)error;  // a window that is not viewable yet, or already gone
  return 0;
}

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static long pixel(Display *display, Window window, int x, int y) {
  XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  long value = (long)(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return value;
}

static Window mapped(Display *display, double deadline) {
  while (now_ms() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
    usleep(200);
  }
  return None;
}

static void close_window(Display *display, Window window) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

int main(int argc, char **argv) {
  if (argc != 6) return 2;
  Display *display = XOpenDisplay(NULL);
  if (!display) return 1;
  XSetErrorHandler(ignore);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  puts("ready");
  fflush(stdout);
  double deadline = now_ms() + atof(argv[5]);
  Window window = mapped(display, deadline);
  if (window == None) return puts("none"), 0;
  int drawn = 0;
  while (!drawn && now_ms() < deadline) {
    drawn = pixel(display, window, atoi(argv[1]), atoi(argv[2])) == 0 &&
            pixel(display, window, atoi(argv[3]), atoi(argv[4])) > 0;
    if (!drawn) usleep(200);
  }
  close_window(display, window);
  puts(drawn ? "drawn" : "mapped");
  XCloseDisplay(display);
  return 0;
}
