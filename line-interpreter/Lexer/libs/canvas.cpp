#include "canvas.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "console.hpp"
#include "failure.hpp"
#include "whole_number.hpp"
#include "x11_window.hpp"

namespace line::libs::canvas {

Window root;
Surface canv;

namespace {

// A canvas statement that fails, as any failing statement does.
class CanvasError : public Failure {
 public:
  using Failure::Failure;
};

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
  root.handle = SDL_CreateWindow(root.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 default_size, default_size, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (root.handle == nullptr) {
    fail_to_start("cannot create the window");
  }
  root.renderer = SDL_CreateRenderer(root.handle, -1, SDL_RENDERER_SOFTWARE);
  if (root.renderer == nullptr) {
    SDL_DestroyWindow(root.handle);
    root.handle = nullptr;
    fail_to_start("cannot create the drawing surface");
  }
}

// ---- Sizes and coordinates ----

// Decimal digits only, 1 to the largest size; anything else fails.
int size_of(std::string_view text) {
  if (text.empty()) {
    throw CanvasError("a size needs digits");
  }
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      throw CanvasError("a size is written in decimal digits only");
    }
    value = value * 10 + (c - '0');
    if (value > largest_size) {
      throw CanvasError("size too large");
    }
  }
  if (value == 0) {
    throw CanvasError("a size is at least 1");
  }
  return static_cast<int>(value);
}

std::int32_t coordinate_of(std::string_view text) {
  const std::optional<mpz_class> value = whole_number::read(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    throw CanvasError("a coordinate is a whole number in the 32-bit range");
  }
  return static_cast<std::int32_t>(value->get_si());
}

void require_open() {
  if (closed()) {
    throw CanvasError("the window is closed");
  }
}

// ---- Clipping ----

// Products of two 33-bit differences need more than 64 bits.
__extension__ using Wide = __int128;

// A parameter t = num / den along the line, den > 0.
struct Fraction {
  Wide num;
  Wide den;
};

bool less(const Fraction& a, const Fraction& b) { return a.num * b.den < b.num * a.den; }

Wide floor_div(Wide num, Wide den) {
  const Wide q = num / den;
  return (num % den != 0 && (num < 0) != (den < 0)) ? q - 1 : q;
}

// start + delta * t, to the nearest whole number.
std::int32_t point_at(std::int32_t start, Wide delta, const Fraction& t) {
  const Wide exact = Wide{start} * t.den + delta * t.num;
  return static_cast<std::int32_t>(floor_div(2 * exact + t.den, 2 * t.den));
}

// Narrows [enter, leave] by the half-plane p * t <= q; false when nothing is left.
bool narrow(Wide p, Wide q, Fraction& enter, Fraction& leave) {
  if (p == 0) {
    return q >= 0;
  }
  const Fraction t = p < 0 ? Fraction{-q, -p} : Fraction{q, p};
  if (p < 0 && less(enter, t)) {
    enter = t;
  }
  if (p > 0 && less(t, leave)) {
    leave = t;
  }
  return !less(leave, enter);
}

// ---- The window ----

// Once, while the window is hidden: a move after it shows puts the frame
// off the corner under some window managers.
void place_at_origin() {
  SDL_SetWindowPosition(root.handle, 0, 0);
  x11::hint_origin(root.handle);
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
    SDL_SetWindowSize(root.handle, std::max(width, root.min_width), std::max(height, root.min_height));
  }
}

void close_window() {
  SDL_DestroyRenderer(root.renderer);
  SDL_DestroyWindow(root.handle);
  root.renderer = nullptr;
  root.handle = nullptr;
  canv.lines.clear();
  canv.lines.shrink_to_fit();
}

// White surface, black lines; the window beyond the surface stays white.
void draw(const std::vector<Segment>& visible) {
  SDL_SetRenderDrawColor(root.renderer, 255, 255, 255, 255);
  SDL_RenderClear(root.renderer);
  SDL_SetRenderDrawColor(root.renderer, 0, 0, 0, 255);
  for (const Segment& s : visible) {
    SDL_RenderDrawLine(root.renderer, s.x1, s.y1, s.x2, s.y2);
  }
  SDL_RenderPresent(root.renderer);
}

std::vector<Segment> visible_lines() {
  std::vector<Segment> visible;
  for (const Segment& line : canv.lines) {
    if (const std::optional<Segment> part = clip(line, canv.width, canv.height)) {
      visible.push_back(*part);
    }
  }
  return visible;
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

class CanvasLibrary final : public Library {
 public:
  std::string_view name() const override { return "canvas"; }
  std::size_t slot() const override { return 0; }
  std::span<const std::string_view> commands() const override { return c_commands; }
  void find_command(std::string_view command, std::span<const std::string> parameters) override {
    canvas::find_command(command, parameters);
  }
};

void require_parameters(std::span<const std::string> parameters, std::size_t count) {
  if (parameters.size() < count) {
    throw CanvasError("missing parameter");
  }
}

}  // namespace

void start() {
  if (root.handle != nullptr) {
    return;
  }
  set_hints();
  {
    const QuietErrorStream quiet;
    start_video();
    create_window();
  }
  x11::adopt(root.handle, program);
}

bool closed() { return root.handle == nullptr; }

void init_canvas(std::string_view w, std::string_view h, std::string_view title) {
  const int width = size_of(w);
  const int height = size_of(h);
  require_open();
  // The toolkit clamps a new size to the old minimum: lower it first.
  SDL_SetWindowMinimumSize(root.handle, 1, 1);
  SDL_SetWindowSize(root.handle, width, height);
  root.title = std::string(title);
  SDL_SetWindowTitle(root.handle, root.title.c_str());
  root.min_width = width;
  root.min_height = height;
  SDL_SetWindowMinimumSize(root.handle, width, height);
  place_at_origin();
  canv.width = width;
  canv.height = height;
}

void loop_window() {
  if (closed()) {
    return;
  }
  if (headless_driver()) {
    // Nobody can close a window that no one sees: it closes at once, so a
    // headless run never waits forever.
    close_window();
    return;
  }
  console::flush();  // what the script printed so far shows while the window is open
  SDL_ShowWindow(root.handle);
  const std::vector<Segment> visible = visible_lines();
  draw(visible);
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0 && !closes(event)) {
    hold_minimum_size(event);
    if (needs_drawing(event)) {
      draw(visible);
    }
  }
  close_window();
}

void create_line(std::span<const std::string, 4> points) {
  const Segment line{coordinate_of(points[0]), coordinate_of(points[1]), coordinate_of(points[2]),
                     coordinate_of(points[3])};
  require_open();
  canv.lines.push_back(line);
}

void find_command(std::string_view command, std::span<const std::string> parameters) {
  if (command == c_commands[0]) {
    require_parameters(parameters, 3);
    init_canvas(parameters[0], parameters[1], parameters[2]);
  }
  if (command == c_commands[1]) {
    loop_window();
  }
  if (command == c_commands[2]) {
    require_parameters(parameters, 4);
    create_line(parameters.first<4>());
  }
}

// Liang-Barsky against the pixel centres 0..width-1, 0..height-1, in exact
// arithmetic: the toolkit's own clipping overflows on far-away ends.
std::optional<Segment> clip(const Segment& line, int width, int height) {
  const Wide dx = Wide{line.x2} - line.x1;
  const Wide dy = Wide{line.y2} - line.y1;
  Fraction enter{0, 1};
  Fraction leave{1, 1};
  const bool inside = narrow(-dx, Wide{line.x1}, enter, leave) && narrow(dx, Wide{width - 1} - line.x1, enter, leave) &&
                      narrow(-dy, Wide{line.y1}, enter, leave) && narrow(dy, Wide{height - 1} - line.y1, enter, leave);
  if (!inside) {
    return std::nullopt;
  }
  return Segment{point_at(line.x1, dx, enter), point_at(line.y1, dy, enter), point_at(line.x1, dx, leave),
                 point_at(line.y1, dy, leave)};
}

Library& library() {
  static CanvasLibrary instance;
  return instance;
}

}  // namespace line::libs::canvas
