#include "sdl_window.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "canvas_window.hpp"
#include "sdl_library.hpp"
#include "x11_window.hpp"

struct wl_display;

namespace line::libs::canvas {

namespace {

using sdl::call;

SDL_Window* window_handle = nullptr;  // null until the window is made, and once it is closed
SDL_Renderer* renderer = nullptr;
// The video driver whose display answered at start-up; empty when the user
// named one in SDL_VIDEODRIVER.
std::string reached_driver;

// ---- Start-up ----

void no_log(void*, int, SDL_LogPriority, const char*) {}

// Every run of the interpreter pays for start-up, so keep the toolkit away
// from OpenGL, leave Ctrl-C to the terminal, and let a window that may never
// be shown leave the screensaver alone.
void set_hints() {
  call.LogSetOutputFunction(no_log, nullptr);
  call.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  call.SetHint(SDL_HINT_RENDER_DRIVER, "software");
  call.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  call.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

std::string value_of(const char* variable) { return is_set(variable) ? std::getenv(variable) : ""; }

// The drivers that can work here: those whose display the environment
// names. Asking the others makes their libraries complain on the terminal
// (libwayland without a session, say) before failing anyway.
std::vector<std::string_view> usable_drivers() {
  std::vector<std::string_view> drivers;
  if (is_set("DISPLAY")) {
    drivers.push_back("x11");
  }
  if (is_set("WAYLAND_DISPLAY")) {
    drivers.push_back("wayland");
  }
  return drivers;
}

// The toolkit's drivers that show nothing and need no window system.
bool is_headless(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

bool headless_driver() {
  const char* driver = call.GetCurrentVideoDriver();
  return driver != nullptr && is_headless(driver);
}

std::string no_window_system() {
  std::string why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  if (is_set("DISPLAY") && is_set("WAYLAND_DISPLAY")) {
    why = "cannot connect to display \"" + value_of("DISPLAY") + "\" nor to Wayland display \"" +
          value_of("WAYLAND_DISPLAY") + "\"";
  } else if (is_set("DISPLAY")) {
    why = "cannot connect to display \"" + value_of("DISPLAY") + "\"";
  } else if (is_set("WAYLAND_DISPLAY")) {
    why = "cannot connect to Wayland display \"" + value_of("WAYLAND_DISPLAY") + "\"";
  }
  return "cannot open a window: no window system (" + why +
         "); run it in a desktop session, or set SDL_VIDEODRIVER=dummy to run scripts in a console";
}

[[noreturn]] void fail_to_start(std::string_view what) {
  throw std::runtime_error("cannot open a window: " + std::string(what) + ": " + call.GetError());
}

// While the toolkit starts, the libraries under it write their complaints
// straight to the error stream (Xlib, libwayland, a driver's own log); the
// program reports a failure itself, in one line.
class QuietErrorStream {
 public:
  QuietErrorStream() {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) {
      dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
      close(null);
    }
  }
  ~QuietErrorStream() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietErrorStream(const QuietErrorStream&) = delete;
  QuietErrorStream& operator=(const QuietErrorStream&) = delete;

 private:
  int saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
};

// ---- Reaching the window system ----

// libwayland-client is asked only when no X server answered, and loaded
// only then; it stays loaded, for the toolkit.
bool wayland_answers() {
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return false;
  }
  using Connect = wl_display* (*)(const char*);
  using Disconnect = void (*)(wl_display*);
  const auto connect = reinterpret_cast<Connect>(dlsym(library, "wl_display_connect"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
  wl_display* display = connect != nullptr && disconnect != nullptr ? connect(nullptr) : nullptr;
  if (display == nullptr) {
    return false;
  }
  disconnect(display);
  return true;
}

bool answers(std::string_view driver) { return driver == "x11" ? x11::answers() : wayland_answers(); }

// ---- Making the window ----

// Sets an environment variable while the toolkit starts and puts back what
// was there. The program runs no other program, so nobody else sees it.
class TemporaryVariable {
 public:
  // Leaves a variable that is set alone unless `over_a_set_one`.
  TemporaryVariable(const char* name, const char* value, bool over_a_set_one) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr && !over_a_set_one) {
      return;
    }
    if (old != nullptr) {
      saved_ = old;
    }
    changed_ = setenv(name, value, 1) == 0;
  }
  ~TemporaryVariable() {
    if (changed_ && saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else if (changed_) {
      unsetenv(name_);
    }
  }
  TemporaryVariable(const TemporaryVariable&) = delete;
  TemporaryVariable& operator=(const TemporaryVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
  bool changed_ = false;
};

// The driver the user names in SDL_VIDEODRIVER (the toolkit reads it), or
// the one whose display answered at start-up.
void start_video() {
  if (reached_driver.empty()) {
    if (call.InitSubSystem(SDL_INIT_VIDEO) != 0) {
      fail_to_start("SDL_VIDEODRIVER=" + value_of("SDL_VIDEODRIVER"));
    }
    return;
  }
  // Over an empty SDL_VIDEODRIVER too, which the toolkit takes for "any".
  call.SetHintWithPriority(SDL_HINT_VIDEODRIVER, reached_driver.c_str(), SDL_HINT_OVERRIDE);
  if (call.InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fail_to_start("cannot start the " + reached_driver + " video driver");
  }
}

void create_window() {
  // Resizable, or the toolkit pins the window to its first size.
  window_handle = call.CreateWindow(root.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, default_size,
                                   default_size, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_handle == nullptr) {
    fail_to_start("cannot create the window");
  }
  renderer = call.CreateRenderer(window_handle, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    call.DestroyWindow(window_handle);
    window_handle = nullptr;
    fail_to_start("cannot create the drawing surface");
  }
}

// ---- The window ----

// Once, while the window is hidden: a move after it shows puts the frame
// off the corner under some window managers.
void place_at_origin() {
  call.SetWindowPosition(window_handle, 0, 0);
  x11::hint_origin(window_handle);
}

// Some window managers hold the minimum size only in their own drags, not
// against another client's request to resize the window: hold it here too.
void hold_minimum_size(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) {
    return;
  }
  const int width = event.window.data1;
  const int height = event.window.data2;
  if (width < root.min_width || height < root.min_height) {
    call.SetWindowSize(window_handle, std::max(width, root.min_width), std::max(height, root.min_height));
  }
}

void destroy() {
  call.DestroyRenderer(renderer);
  call.DestroyWindow(window_handle);
  renderer = nullptr;
  window_handle = nullptr;
}

// White surface, black lines; the window beyond the surface stays white.
void draw(const std::vector<Segment>& visible) {
  call.SetRenderDrawColor(renderer, 255, 255, 255, 255);
  call.RenderClear(renderer);
  call.SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (const Segment& s : visible) {
    call.RenderDrawLine(renderer, s.x1, s.y1, s.x2, s.y2);
  }
  call.RenderPresent(renderer);
}

// The close control, or whatever else ends the window: on X11 any client
// may destroy it.
bool closes(const SDL_Event& event) {
  return event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) || x11::destroyed(event);
}

// The toolkit keeps no picture of the window: whatever uncovers or
// enlarges it needs the lines drawn again.
bool needs_drawing(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) {
    return false;
  }
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

// The window takes no text, so the input method that the toolkit opens
// need not read the locale's compose table (thousands of lines, for a UTF-8
// locale); and without a session bus the bus library would start a program
// to look for one.
void make_window() {
  const QuietErrorStream quiet;
  const TemporaryVariable compose("XCOMPOSEFILE", "/dev/null", true);
  const TemporaryVariable bus("DBUS_SESSION_BUS_ADDRESS", "disabled:", false);
  sdl::load();
  set_hints();
  start_video();
  create_window();
}

}  // namespace

SDL_Window* sdl::handle() { return window_handle; }

void window::reach() {
  if (is_set("SDL_VIDEODRIVER")) {
    // A headless driver has nothing to reach: the toolkit loads when the
    // script first needs the window, as on a desktop, so that console runs
    // start fast. Any other driver named is the toolkit's to reach: it
    // starts now and makes the window at once.
    if (!is_headless(value_of("SDL_VIDEODRIVER"))) {
      create();
    }
    return;
  }
  const QuietErrorStream quiet;
  for (const std::string_view driver : usable_drivers()) {
    if (answers(driver)) {
      reached_driver = driver;
      return;
    }
  }
  throw std::runtime_error(no_window_system());
}

void window::create() {
  if (window_handle != nullptr) {
    return;
  }
  make_window();
  x11::adopt(window_handle, program);
}

void window::configure() {
  // The toolkit clamps a new size to the old minimum: lower it first.
  call.SetWindowMinimumSize(window_handle, 1, 1);
  call.SetWindowSize(window_handle, canv.width, canv.height);
  call.SetWindowTitle(window_handle, root.title.c_str());
  call.SetWindowMinimumSize(window_handle, root.min_width, root.min_height);
  place_at_origin();
}

void window::show_until_closed(const std::vector<Segment>& visible) {
  if (headless_driver()) {
    // Nobody can close a window that no one sees: it closes at once, so a
    // headless run never waits forever.
    destroy();
    return;
  }
  if (x11::gone(window_handle)) {
    // Showing it would wait for ever for the window to map.
    x11::destroy_gone(window_handle, destroy);
    return;
  }
  call.ShowWindow(window_handle);
  draw(visible);
  SDL_Event event{};
  while (call.WaitEvent(&event) != 0 && !closes(event)) {
    hold_minimum_size(event);
    if (needs_drawing(event)) {
      draw(visible);
    }
  }
  if (x11::destroyed(event)) {
    x11::destroy_gone(window_handle, destroy);
  } else {
    destroy();
  }
}

}  // namespace line::libs::canvas
