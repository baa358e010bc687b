// The canvas library: one window with one drawing surface of straight lines.
// Its state is module-level, one instance per process: start-up makes sure
// that a window system answers, the script's first canvas statement makes
// the window, and it is gone for good when the user closes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library.hpp"

namespace line::libs::canvas {

inline constexpr std::array<std::string_view, 3> c_commands{
    "canvas.init-canvas",
    "canvas.loop-window",
    "canvas.create-line",
};

inline constexpr int default_size = 100;
inline constexpr int largest_size = 16384;
// The program's name: the window's first title, and the name in the
// report of a lost window system.
inline constexpr std::string_view program = "line-interpreter";
inline constexpr std::string_view default_title = program;

// A line as the script gave it, in surface coordinates.
struct Segment {
  std::int32_t x1, y1, x2, y2;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// What the last canvas.init-canvas asked of the top-level window; the
// window itself is the backend's (canvas_window.hpp).
struct Window {
  std::string title{default_title};
  int min_width = 0;  // 0: no minimum yet, and no position either
  int min_height = 0;
};

// The drawing surface: its size and every line drawn on it, unclipped, so
// that a later, larger surface shows more of a line.
struct Surface {
  int width = default_size;
  int height = default_size;
  std::vector<Segment> lines;
};

extern Window root;
extern Surface canv;

// Start-up: makes sure that a window system can be reached, and so once
// more after the window was closed, for a new one. The first canvas
// statement makes the window (hidden) and the surface; should that fail
// after all, it throws std::runtime_error, which ends the run. Throws
// std::runtime_error when no window system can be reached.
void start();

bool closed();

// Throws, changing nothing, for a size that is not 1 to 16384 in decimal
// digits, and once the window is closed.
void init_canvas(std::string_view w, std::string_view h, std::string_view title);

// Shows the window and runs its events until the user closes it.
void loop_window();

// Throws, drawing nothing, for a coordinate that is no whole number in the
// 32-bit range, and once the window is closed.
void create_line(std::span<const std::string, 4> points);

// Runs one statement; `parameters` holds at most four texts.
void find_command(std::string_view command, std::span<const std::string> parameters);

// The part of `line` inside a surface of the given size, with its ends
// rounded to pixels; nothing when the line misses the surface. Exact for
// every 32-bit coordinate.
std::optional<Segment> clip(const Segment& line, int width, int height);

Library& library();

}  // namespace line::libs::canvas
