#include "web_console.hpp"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, page_write_output, (const char* data, std::size_t size), {
  Module.webConsole.write(HEAPU8.slice(data, data + size));
});

// Bytes of the lines typed so far, -1 when there are none yet.
EM_JS(int, page_take_input, (char* data, std::size_t size), {
  const bytes = Module.webConsole.take(size);
  if (bytes === null) {
    return -1;
  }
  HEAPU8.set(bytes, data);
  return bytes.length;
});

// The run pauses here, through Asyncify, until the page sends a line or the
// end of input.
EM_ASYNC_JS(void, page_wait_for_input, (), {
  await Module.webConsole.wait();
});
// clang-format on

}  // namespace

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
