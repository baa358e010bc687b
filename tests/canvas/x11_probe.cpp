// Looks at and handles another program's window the way a user and a window
// manager would, for the window tests. One action per run:
//   x11_probe find PID TIMEOUT_MS [mapped|any]   prints the window id (hex)
//   x11_probe info WINDOW          size, position, title, size and position
//                                  hints, transient-for, group, frame extents
//   x11_probe ppm WINDOW FILE      the window's pixels as a binary PPM; prints a
//                                  line "cover ID X Y W H CLASS \"NAME\"" for each
//                                  shown window above it that hides a part
//   x11_probe close WINDOW         the close button's WM_DELETE_WINDOW message
//   x11_probe resize WINDOW W H    asks to resize it (XResizeWindow)
//   x11_probe moveresize WINDOW W H  asks the window manager to resize it
//   x11_probe cover WINDOW         covers it with another window, then uncovers it
//   x11_probe lid WINDOW X Y W H MS  lays another window over a part of it for
//                                  MS milliseconds; prints the lid's id once shown
//   x11_probe destroy WINDOW       destroys it from outside
//   x11_probe toplevel WINDOW      prints the child of the root that holds it:
//                                  a window manager's frame, or the window
//   x11_probe kill WINDOW          ends its owner's connection to the server
//   x11_probe manager TIMEOUT_MS   waits for a window manager that frames
//                                  windows, prints its name
// Exit status 0 on success, 1 with a message on standard error otherwise.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Display_ {
  Display* handle = XOpenDisplay(nullptr);
  Display_() {
    if (handle == nullptr) {
      throw std::runtime_error("cannot open the display");
    }
  }
  ~Display_() { XCloseDisplay(handle); }
  Display_(const Display_&) = delete;
  Display_& operator=(const Display_&) = delete;
};

// Failures of requests about a window that has just gone are not fatal here.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// A window property's items, or nothing when it is missing or of another
// type or item size.
struct Property {
  int format = 0;
  std::string bytes;
  unsigned long count = 0;
};

std::optional<Property> property_of(Display* d, Window w, const char* name, Atom type, long length) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<Property> property;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, length, False, type, &actual_type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && actual_type == type) {
    // Items of format 32 come as longs, whatever the size of a long.
    const std::size_t item = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    property = Property{format, std::string(reinterpret_cast<char*>(data), item * count), count};
  }
  if (data != nullptr) {
    XFree(data);
  }
  return property;
}

std::optional<unsigned long> pid_of(Display* d, Window w) {
  const auto property = property_of(d, w, "_NET_WM_PID", XA_CARDINAL, 1);
  if (!property || property->format != 32 || property->count != 1) {
    return std::nullopt;
  }
  unsigned long pid = 0;
  std::memcpy(&pid, property->bytes.data(), sizeof pid);
  return pid;
}

// Toolkits keep helper windows of their own; the drawing window is the one
// with an input-output class and, once shown, mapped. A window manager
// puts it inside a frame of its own, so look below the root's children too.
std::optional<Window> window_below(Display* d, Window parent, unsigned long pid, bool mapped_only, int depth) {
  Window root_return = 0;
  Window parent_return = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<Window> found;
  if (XQueryTree(d, parent, &root_return, &parent_return, &children, &count) == 0) {
    return found;
  }
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, children[i], &attributes) == 0) {
      continue;
    }
    if (pid_of(d, children[i]) == pid) {
      if (attributes.c_class == InputOutput && (!mapped_only || attributes.map_state == IsViewable)) {
        found = children[i];
      }
    } else if (depth > 0) {
      found = window_below(d, children[i], pid, mapped_only, depth - 1);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

std::optional<Window> window_of(Display* d, unsigned long pid, bool mapped_only) {
  return window_below(d, DefaultRootWindow(d), pid, mapped_only, 3);
}

int find(Display* d, unsigned long pid, long timeout_ms, bool mapped_only) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<Window> w = window_of(d, pid, mapped_only)) {
      std::printf("0x%lx\n", *w);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "x11_probe: no window of process %lu\n", pid);
  return 1;
}

std::string title_of(Display* d, Window w) {
  const auto property = property_of(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False), 1 << 16);
  if (property && property->format == 8) {
    return property->bytes;
  }
  std::string title;
  char* name = nullptr;
  if (XFetchName(d, w, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// The hints that a window manager reads when the window is mapped.
void print_hints(Display* d, Window w) {
  XSizeHints hints;
  long supplied = 0;
  const bool normal = XGetWMNormalHints(d, w, &hints, &supplied) != 0;
  if (normal && (hints.flags & PMinSize) != 0) {
    std::printf("min %d %d\n", hints.min_width, hints.min_height);
  } else {
    std::printf("min none\n");
  }
  if (normal && (hints.flags & PMaxSize) != 0) {
    std::printf("max %d %d\n", hints.max_width, hints.max_height);
  } else {
    std::printf("max none\n");
  }
  if (normal && (hints.flags & (USPosition | PPosition)) != 0) {
    std::printf("hint-position %d %d\n", hints.x, hints.y);
  } else {
    std::printf("hint-position none\n");
  }
  Window transient_for = 0;
  if (XGetTransientForHint(d, w, &transient_for) != 0) {
    std::printf("transient-for 0x%lx\n", transient_for);
  } else {
    std::printf("transient-for none\n");
  }
  XWMHints* wm = XGetWMHints(d, w);
  if (wm != nullptr && (wm->flags & WindowGroupHint) != 0) {
    std::printf("group 0x%lx\n", wm->window_group);
  } else {
    std::printf("group none\n");
  }
  if (wm != nullptr) {
    XFree(wm);
  }
}

// The frame's borders that a window manager added around the window.
void print_frame(Display* d, Window w) {
  const auto property = property_of(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (!property || property->format != 32 || property->count != 4) {
    std::printf("frame none\n");
    return;
  }
  long extents[4];
  std::memcpy(extents, property->bytes.data(), sizeof extents);
  std::printf("frame %ld %ld %ld %ld\n", extents[0], extents[1], extents[2], extents[3]);
}

int info(Display* d, Window w) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, w, &attributes) == 0) {
    std::fprintf(stderr, "x11_probe: no such window\n");
    return 1;
  }
  // The place on the screen of the window's inside, framed or not.
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  std::printf("size %d %d\n", attributes.width, attributes.height);
  std::printf("position %d %d\n", x, y);
  std::printf("mapped %d\n", attributes.map_state == IsViewable ? 1 : 0);
  std::printf("title %s\n", title_of(d, w).c_str());
  print_hints(d, w);
  print_frame(d, w);
  return 0;
}

// The child of the root that holds the window: a window manager's frame, or
// the window itself.
std::optional<Window> toplevel_of(Display* d, Window w) {
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) {
      return std::nullopt;
    }
    if (children != nullptr) {
      XFree(children);
    }
    if (parent == root) {
      return w;
    }
    w = parent;
  }
}

int toplevel(Display* d, Window w) {
  const std::optional<Window> top = toplevel_of(d, w);
  if (!top) {
    std::fprintf(stderr, "x11_probe: no such window\n");
    return 1;
  }
  std::printf("0x%lx\n", *top);
  return 0;
}

// A name for a top-level window in reports: the class and name of the first
// window at or below it that has them (a frame's client), else "(no name)".
std::string name_below(Display* d, Window w, int depth) {
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint) != 0) {
    std::string name = std::string(hint.res_class != nullptr ? hint.res_class : "") + " \"" +
                       (hint.res_name != nullptr ? hint.res_name : "") + "\"";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::string name;
  if (depth > 0 && XQueryTree(d, w, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && name.empty(); ++i) {
      name = name_below(d, children[i], depth - 1);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return name;
}

// A shown window above the program's that hides part of it: the part, in
// the program's window's coordinates.
struct Cover {
  Window window;
  int x, y, width, height;
  std::string name;
};

// The shown windows stacked above the one that holds `w` that overlap its
// inside. The screen is read where they lie, so those pixels are theirs.
std::vector<Cover> covers_of(Display* d, Window w, const XWindowAttributes& inside) {
  std::vector<Cover> covers;
  const std::optional<Window> top = toplevel_of(d, w);
  int left = 0;
  int upper = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, inside.root, 0, 0, &left, &upper, &child);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!top || XQueryTree(d, inside.root, &root, &parent, &children, &count) == 0) {
    return covers;
  }
  bool above = false;  // children come bottom first
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!above || XGetWindowAttributes(d, children[i], &a) == 0 || a.map_state != IsViewable ||
        a.c_class != InputOutput) {
      above = above || children[i] == *top;
      continue;
    }
    const int x0 = std::max(left, a.x);
    const int y0 = std::max(upper, a.y);
    const int x1 = std::min(left + inside.width, a.x + a.width + 2 * a.border_width);
    const int y1 = std::min(upper + inside.height, a.y + a.height + 2 * a.border_width);
    if (x0 < x1 && y0 < y1) {
      covers.push_back({children[i], x0 - left, y0 - upper, x1 - x0, y1 - y0, name_below(d, children[i], 3)});
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return covers;
}

int ppm(Display* d, Window w, const char* path) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, w, &attributes) == 0) {
    std::fprintf(stderr, "x11_probe: no such window\n");
    return 1;
  }
  // With the server grabbed, nothing is mapped or moved between finding
  // what covers the window and reading its pixels.
  XGrabServer(d);
  const std::vector<Cover> covers = covers_of(d, w, attributes);
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  XUngrabServer(d);
  XSync(d, False);
  for (const Cover& cover : covers) {
    std::printf("cover 0x%lx %d %d %d %d %s\n", cover.window, cover.x, cover.y, cover.width, cover.height,
                cover.name.empty() ? "(no name)" : cover.name.c_str());
  }
  if (image == nullptr) {
    std::fprintf(stderr, "x11_probe: cannot read the window's pixels\n");
    return 1;
  }
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(attributes.width) * static_cast<std::size_t>(attributes.height) * 3);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)));
      rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)));
      rgb.push_back(static_cast<unsigned char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask)));
    }
  }
  XDestroyImage(image);
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "x11_probe: cannot write %s\n", path);
    return 1;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}

int close(Display* d, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &event);
  XSync(d, False);
  return 0;
}

int resize(Display* d, Window w, unsigned width, unsigned height) {
  XResizeWindow(d, w, width, height);
  XSync(d, False);
  return 0;
}

// The window manager's own request to resize a window, as a pager or a
// user's tool sends it.
int moveresize(Display* d, Window w, long width, long height) {
  constexpr long width_and_height = (1L << 10) | (1L << 11);
  constexpr long from_the_user = 2L << 12;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(d, "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = width_and_height | from_the_user;
  event.xclient.data.l[3] = width;
  event.xclient.data.l[4] = height;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(d, False);
  return 0;
}

// What `xdotool windowclose` does: the window is destroyed under its owner.
int destroy(Display* d, Window w) {
  XDestroyWindow(d, w);
  XSync(d, False);
  return 0;
}

// What `xdotool windowkill` does: the server drops the owner's connection.
int kill_client(Display* d, Window w) {
  XKillClient(d, w);
  XSync(d, False);
  return 0;
}

// Whether a window manager frames a window of ours that asks to be shown:
// a manager may announce itself before it handles requests to show windows,
// and a window shown before then might never be shown at all.
bool frames_a_window(Display* d, std::chrono::steady_clock::time_point deadline) {
  const Window root = DefaultRootWindow(d);
  const Window w = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, StructureNotifyMask);
  XMapWindow(d, w);
  XFlush(d);
  bool framed = false;
  while (!framed && std::chrono::steady_clock::now() < deadline) {
    while (!framed && XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      framed = event.type == ReparentNotify && event.xreparent.window == w && event.xreparent.parent != root;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XDestroyWindow(d, w);
  XSync(d, False);
  return framed;
}

// Waits until a window manager has announced itself on the root window and
// frames windows, and prints its name.
int wait_for_manager(Display* d, long timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto check = property_of(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    if (check && check->format == 32 && check->count == 1) {
      Window manager = 0;
      std::memcpy(&manager, check->bytes.data(), sizeof manager);
      XWindowAttributes attributes;
      const auto a_while = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
      if (XGetWindowAttributes(d, manager, &attributes) != 0 && frames_a_window(d, a_while)) {
        std::printf("%s\n", title_of(d, manager).c_str());
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "x11_probe: no window manager came up\n");
  return 1;
}

// A window of another colour laid over the program's window and taken away
// again leaves the program an exposure to repair.
int cover(Display* d, Window w) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, w, &attributes) == 0) {
    return 1;
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XSetWindowAttributes settings{};
  settings.override_redirect = True;
  settings.background_pixel = 0xff0000;
  const Window lid = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(attributes.width),
                                   static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &settings);
  XMapRaised(d, lid);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  XDestroyWindow(d, lid);
  XSync(d, False);
  return 0;
}

// Another client's window over part of the program's window, as a dialog
// of some other program would lie there, for `ms` milliseconds.
int lid(Display* d, Window w, int x, int y, unsigned width, unsigned height, long ms) {
  int left = 0;
  int upper = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &left, &upper, &child);
  XSetWindowAttributes settings{};
  settings.override_redirect = True;
  settings.background_pixel = 0xff0000;
  const Window lid = XCreateWindow(d, DefaultRootWindow(d), left, upper, width, height, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &settings);
  XClassHint hint{const_cast<char*>("lid"), const_cast<char*>("X11probe")};
  XSetClassHint(d, lid, &hint);
  XMapRaised(d, lid);
  XSync(d, False);
  std::printf("0x%lx\n", lid);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  XDestroyWindow(d, lid);
  XSync(d, False);
  return 0;
}

Window window_arg(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

int run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: x11_probe find|info|ppm|close|resize|moveresize|cover|lid|destroy|toplevel|kill|manager ...\n");
    return 1;
  }
  const Display_ display;
  XSetErrorHandler(ignore_errors);
  const std::string action = argv[1];
  if (action == "find" && argc >= 4) {
    const bool mapped_only = argc < 5 || std::string(argv[4]) != "any";
    return find(display.handle, std::strtoul(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10), mapped_only);
  }
  if (action == "manager") {
    return wait_for_manager(display.handle, std::strtol(argv[2], nullptr, 10));
  }
  const Window w = window_arg(argv[2]);
  if (action == "info") {
    return info(display.handle, w);
  }
  if (action == "ppm" && argc >= 4) {
    return ppm(display.handle, w, argv[3]);
  }
  if (action == "close") {
    return close(display.handle, w);
  }
  if ((action == "resize" || action == "moveresize") && argc >= 5) {
    const unsigned long width = std::strtoul(argv[3], nullptr, 10);
    const unsigned long height = std::strtoul(argv[4], nullptr, 10);
    return action == "resize" ? resize(display.handle, w, static_cast<unsigned>(width), static_cast<unsigned>(height))
                              : moveresize(display.handle, w, static_cast<long>(width), static_cast<long>(height));
  }
  if (action == "cover") {
    return cover(display.handle, w);
  }
  if (action == "lid" && argc >= 8) {
    return lid(display.handle, w, std::atoi(argv[3]), std::atoi(argv[4]),
               static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)),
               static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10)), std::strtol(argv[7], nullptr, 10));
  }
  if (action == "destroy") {
    return destroy(display.handle, w);
  }
  if (action == "toplevel") {
    return toplevel(display.handle, w);
  }
  if (action == "kill") {
    return kill_client(display.handle, w);
  }
  std::fprintf(stderr, "x11_probe: bad arguments\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "x11_probe: %s\n", error.what());
    return 1;
  }
}
