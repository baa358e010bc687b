#include "driver.hpp"

#include <iostream>

#include "console.hpp"
#include "number_text.hpp"

namespace driver {

int stop(std::string_view program, std::string_view reason) {
  console::finish(program);
  std::cerr << program << ": " << reason << '\n';
  return 1;
}

int finish(std::string_view program) { return console::finish(program) ? 0 : 1; }

std::string Stopwatch::elapsed_text() const {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  return number_text::format_fraction(elapsed.count());
}

}  // namespace driver
