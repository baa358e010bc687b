#include "sdl_window.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "canvas_window.hpp"
#include "x11_window.hpp"

namespace line::libs::canvas {

namespace {

SDL_Window* window_handle = nullptr;  // null before start-up and once closed
SDL_Renderer* renderer = nullptr;

// ---- Start-up ----

void no_log(void*, int, SDL_LogPriority, const char*) {}

// Every run of the interpreter pays for start-up, so keep the toolkit away
// from OpenGL, leave Ctrl-C to the terminal, and let a window that may never
// be shown leave the screensaver alone.
void set_hints() {
  SDL_LogSetOutputFunction(no_log, nullptr);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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

bool headless_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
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
  throw std::runtime_error("cannot open a window: " + std::string(what) + ": " + SDL_GetError());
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

// The driver the user names in SDL_VIDEODRIVER (the toolkit reads it), or
// the first usable one.
void start_video() {
  if (is_set("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      fail_to_start("SDL_VIDEODRIVER=" + value_of("SDL_VIDEODRIVER"));
    }
    return;
  }
  for (const std::string_view driver : usable_drivers()) {
    // Over an empty SDL_VIDEODRIVER too, which the toolkit takes for "any".
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, std::string(driver).c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      return;
    }
  }
  throw std::runtime_error(no_window_system());
}

void create_window() {
  // Resizable, or the toolkit pins the window to its first size.
  window_handle = SDL_CreateWindow(root.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, default_size,
                                   default_size, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_handle == nullptr) {
    fail_to_start("cannot create the window");
  }
  renderer = SDL_CreateRenderer(window_handle, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window_handle);
    window_handle = nullptr;
    fail_to_start("cannot create the drawing surface");
  }
}

// ---- The window ----

// Once, while the window is hidden: a move after it shows puts the frame
// off the corner under some window managers.
void place_at_origin() {
  SDL_SetWindowPosition(window_handle, 0, 0);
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
    SDL_SetWindowSize(window_handle, std::max(width, root.min_width), std::max(height, root.min_height));
  }
}

void destroy() {
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window_handle);
  renderer = nullptr;
  window_handle = nullptr;
}

// White surface, black lines; the window beyond the surface stays white.
void draw(const std::vector<Segment>& visible) {
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (const Segment& s : visible) {
    SDL_RenderDrawLine(renderer, s.x1, s.y1, s.x2, s.y2);
  }
  SDL_RenderPresent(renderer);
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

}  // namespace

SDL_Window* sdl::handle() { return window_handle; }

void window::create() {
  set_hints();
  {
    const QuietErrorStream quiet;
    start_video();
    create_window();
  }
  x11::adopt(window_handle, program);
}

bool window::exists() { return window_handle != nullptr; }

void window::configure() {
  // The toolkit clamps a new size to the old minimum: lower it first.
  SDL_SetWindowMinimumSize(window_handle, 1, 1);
  SDL_SetWindowSize(window_handle, canv.width, canv.height);
  SDL_SetWindowTitle(window_handle, root.title.c_str());
  SDL_SetWindowMinimumSize(window_handle, root.min_width, root.min_height);
  place_at_origin();
}

void window::show_until_closed(const std::vector<Segment>& visible) {
  if (headless_driver()) {
    // Nobody can close a window that no one sees: it closes at once, so a
    // headless run never waits forever.
    destroy();
    return;
  }
  SDL_ShowWindow(window_handle);
  draw(visible);
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0 && !closes(event)) {
    hold_minimum_size(event);
    if (needs_drawing(event)) {
      draw(visible);
    }
  }
  destroy();
}

}  // namespace line::libs::canvas
