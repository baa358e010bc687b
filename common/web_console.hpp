// Standard output and input in the web page, where the program runs in a
// worker: output goes to the page's output pane, input comes from the lines
// of its input box, and when the box has none left, a read waits until the
// user types one more line or ends the input. The JavaScript side is in
// web/library.js and web/worker.js.
#pragma once

#include <cstddef>
#include <string_view>

namespace web_console {

// Hands all of `data` to the page.
void write_output(std::string_view data);

// Up to `size` bytes of standard input, waiting for the user while there
// are none; 0 at the end of input.
std::size_t read_input(char* data, std::size_t size);

}  // namespace web_console
