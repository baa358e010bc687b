#include "driver.hpp"

#include <iostream>
#include <new>
#include <stdexcept>

#include "console.hpp"
#include "number_text.hpp"

namespace driver {

int stop(std::string_view program, std::string_view reason) {
  console::finish(program);
  std::cerr << program << ": " << reason << '\n';
  return 1;
}

int finish(std::string_view program) { return console::finish(program) ? 0 : 1; }

int run(std::string_view program, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    return stop(program, "out of memory");
  } catch (const std::length_error&) {
    return stop(program, "out of memory: a text or table grew beyond what it can hold");
  } catch (const std::exception& failure) {
    return stop(program, failure.what());
  }
  return finish(program);
}

std::string Stopwatch::elapsed_text() const {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  return number_text::format_fraction(elapsed.count());
}

}  // namespace driver
