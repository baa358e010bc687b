#include "web_console.hpp"

// The page's side, in web/library.js.
extern "C" {
void page_write_output(const char* data, std::size_t size);
// Bytes of the lines typed so far, -1 when there are none yet.
int page_take_input(char* data, std::size_t size);
// The run pauses here until the page sends a line or the end of input.
void page_wait_for_input();
}

namespace web_console {

void write_output(std::string_view data) { page_write_output(data.data(), data.size()); }

std::size_t read_input(char* data, std::size_t size) {
  for (;;) {
    const int n = page_take_input(data, size);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    page_wait_for_input();
  }
}

}  // namespace web_console
