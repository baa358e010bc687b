// The canvas window of the web page: an HTML canvas that the page shows,
// with the title above it and a close button. The program runs in a worker;
// the JavaScript side is the worker's `Module.webCanvas` (web/worker.js).
#include <emscripten.h>

#include <cstdint>

#include "canvas_window.hpp"

namespace line::libs::canvas {

namespace {

// clang-format off
// The run pauses here, through Asyncify, until the user presses the close
// button; `lines` holds four coordinates for each line.
EM_ASYNC_JS(void, page_show_canvas, (int width, int height, const char* title, const std::int32_t* lines,
                                     std::size_t count), {
  await Module.webCanvas.show(width, height, UTF8ToString(title), HEAP32.slice(lines >> 2, (lines >> 2) + 4 * count));
});
// clang-format on

}  // namespace

// The page is there as long as the program runs.
void window::reach() {}

// Nothing shows before canvas.loop-window: the page draws the canvas then.
void window::create() {}

void window::configure() {}

void window::show_until_closed(const std::vector<Segment>& visible) {
  std::vector<std::int32_t> lines;
  lines.reserve(4 * visible.size());
  for (const Segment& s : visible) {
    lines.insert(lines.end(), {s.x1, s.y1, s.x2, s.y2});
  }
  page_show_canvas(canv.width, canv.height, root.title.c_str(), lines.data(), visible.size());
}

}  // namespace line::libs::canvas
