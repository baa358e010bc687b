// The canvas window of the web page: an HTML canvas that the page shows,
// with the title above it and a close button. The program runs in a worker;
// the JavaScript side is in web/library.js and web/worker.js.
#include <cstddef>
#include <cstdint>

#include "canvas_window.hpp"

// The run pauses here until the user presses the close button; `lines`
// holds four coordinates for each line.
extern "C" void page_show_canvas(int width, int height, const char* title, const std::int32_t* lines,
                                 std::size_t count);

namespace line::libs::canvas {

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
