#include "x11_window.hpp"

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "driver.hpp"
#include "sdl_library.hpp"

namespace line::libs::canvas::x11 {

namespace {

// Set once by adopt(); read by the handlers, which Xlib calls from inside
// any request.
std::string program_name;
::Window adopted = 0;
XErrorHandler next_error_handler = nullptr;

struct Handle {
  Display* display = nullptr;
  ::Window window = 0;
};

Handle handle_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || sdl::call.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return {};
  }
  return {info.info.x11.display, info.info.x11.window};
}

// Someone else may destroy the window at any moment, and the toolkit's
// requests about it then fail until it has seen the window go. Other
// errors are left to the toolkit's handler.
int on_error(Display* display, XErrorEvent* error) {
  if (error->resourceid == adopted) {
    return 0;
  }
  return next_error_handler != nullptr ? next_error_handler(display, error) : 0;
}

// Xlib exits once this returns, with a dump of its own: end the run here,
// with what the script printed still written out.
int on_lost_connection(Display*) {
  driver::stop(program_name, "lost the connection to the window system");
  std::_Exit(EXIT_FAILURE);
}

// A plain top-level window is transient for no window and names no group
// leader; the toolkit makes it transient for the root when no window
// manager has spoken yet, and names a group leader that does not exist.
void clear_top_level_hints(const Handle& h) {
  XDeleteProperty(h.display, h.window, XA_WM_TRANSIENT_FOR);
  if (XWMHints* hints = XGetWMHints(h.display, h.window)) {
    hints->flags &= ~WindowGroupHint;
    hints->window_group = 0;
    XSetWMHints(h.display, h.window, hints);
    XFree(hints);
  }
}

// The toolkit waits for an UnmapNotify of the window it hides.
Bool is_unmap_of(Display*, XEvent* event, XPointer window) {
  return event->type == UnmapNotify && event->xunmap.window == *reinterpret_cast<::Window*>(window);
}

}  // namespace

bool answers() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return false;
  }
  XCloseDisplay(display);
  return true;
}

void adopt(SDL_Window* window, std::string_view program) {
  const Handle h = handle_of(window);
  if (h.display == nullptr) {
    return;
  }
  program_name = program;
  adopted = h.window;
  next_error_handler = XSetErrorHandler(on_error);
  XSetIOErrorHandler(on_lost_connection);
  sdl::call.EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  clear_top_level_hints(h);
  XFlush(h.display);
}

void hint_origin(SDL_Window* window) {
  const Handle h = handle_of(window);
  if (h.display == nullptr) {
    return;
  }
  XSizeHints* hints = XAllocSizeHints();
  long supplied = 0;
  if (hints != nullptr && XGetWMNormalHints(h.display, h.window, hints, &supplied) != 0) {
    hints->flags = (hints->flags & ~PPosition) | USPosition;
    hints->x = 0;
    hints->y = 0;
    XSetWMNormalHints(h.display, h.window, hints);
    XFlush(h.display);
  }
  if (hints != nullptr) {
    XFree(hints);
  }
}

bool destroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == adopted;
}

bool gone(SDL_Window* window) {
  const Handle h = handle_of(window);
  XWindowAttributes attributes;
  // The request about a window that is gone fails, and on_error lets it.
  return h.display != nullptr && XGetWindowAttributes(h.display, h.window, &attributes) == 0;
}

void destroy_gone(SDL_Window* window, void (*destroy)()) {
  Handle h = handle_of(window);
  if (h.display == nullptr) {
    destroy();
    return;
  }
  XEvent unmap{};
  unmap.xunmap.type = UnmapNotify;
  unmap.xunmap.send_event = True;
  unmap.xunmap.display = h.display;
  unmap.xunmap.event = h.window;
  unmap.xunmap.window = h.window;
  XPutBackEvent(h.display, &unmap);
  destroy();
  // Unused when the toolkit did not hide the window; nobody else wants it.
  XEvent unused;
  while (XCheckIfEvent(h.display, &unused, is_unmap_of, reinterpret_cast<XPointer>(&h.window)) != 0) {
  }
}

}  // namespace line::libs::canvas::x11
