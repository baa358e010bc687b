/* The least an X client does to show a window: connect, create one window,
 * map it, wait until the server says it is mapped, exit. */
#include <X11/Xlib.h>

int main(void) {
  Display *display = XOpenDisplay(NULL);
  if (!display) return 1;
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 100, 100, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  XCloseDisplay(display);
  return 0;
}
