#include "canvas.hpp"

#include <limits>

#include "canvas_window.hpp"
#include "console.hpp"
#include "failure.hpp"
#include "whole_number.hpp"

namespace line::libs::canvas {

Window root;
Surface canv;

namespace {

// A canvas statement that fails, as any failing statement does.
class CanvasError : public Failure {
 public:
  using Failure::Failure;
};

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

// Where the window is in its life. Start-up only reaches the window
// system; the script's first canvas statement makes the window, which then
// lasts until the user closes it.
enum class Stage { unreached, reached, open, closed };
Stage stage = Stage::unreached;

void open_window() {
  start();
  if (stage == Stage::reached) {
    window::create();
    stage = Stage::open;
  }
}

void require_open() {
  if (closed()) {
    throw CanvasError("the window is closed");
  }
  open_window();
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

std::vector<Segment> visible_lines() {
  std::vector<Segment> visible;
  for (const Segment& line : canv.lines) {
    if (const std::optional<Segment> part = clip(line, canv.width, canv.height)) {
      visible.push_back(*part);
    }
  }
  return visible;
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
  if (stage == Stage::unreached || stage == Stage::closed) {
    window::reach();
    stage = Stage::reached;
  }
}

bool closed() { return stage == Stage::closed; }

void init_canvas(std::string_view w, std::string_view h, std::string_view title) {
  const int width = size_of(w);
  const int height = size_of(h);
  require_open();
  root.title = std::string(title);
  root.min_width = width;
  root.min_height = height;
  canv.width = width;
  canv.height = height;
  window::configure();
}

void loop_window() {
  if (closed()) {
    return;
  }
  open_window();
  console::flush();  // what the script printed so far shows while the window is open
  window::show_until_closed(visible_lines());
  stage = Stage::closed;
  canv.lines.clear();
  canv.lines.shrink_to_fit();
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
