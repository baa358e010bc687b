#include "driver.hpp"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "console.hpp"
#include "number_text.hpp"

// Builds whose leak checker runs when the program exits, and the web page,
// whose runtime writes out its streams then.
#if defined(__EMSCRIPTEN__)
#define TOY_NORMAL_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TOY_NORMAL_EXIT 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TOY_NORMAL_EXIT 1
#endif

namespace driver {

int stop(std::string_view program, std::string_view reason) {
  console::finish(program);
  console::write_error({program, ": ", reason, "\n"});
  return 1;
}

int finish(std::string_view program) { return console::finish(program) ? 0 : 1; }

namespace {

// Once the output is complete nothing is left to do: the system takes back
// the program's tables and the window at once, where freeing them one by one
// would only cost time. Under the leak checker the program ends normally,
// so that what it leaves behind is still looked at.
[[noreturn]] void end(int status) {
#ifdef TOY_NORMAL_EXIT
  std::exit(status);
#else
  std::_Exit(status);
#endif
}

int outcome(std::string_view program, const std::function<int()>& body) {
  int status = 0;
  try {
    status = body();
  } catch (const std::bad_alloc&) {
    return stop(program, "out of memory");
  } catch (const std::length_error&) {
    return stop(program, "out of memory: a text or table grew beyond what it can hold");
  } catch (const std::exception& failure) {
    return stop(program, failure.what());
  }
  const int finished = finish(program);
  return finished != 0 ? finished : status;
}

}  // namespace

int run(std::string_view program, const std::function<void()>& body) {
  end(outcome(program, [&] {
    body();
    return 0;
  }));
}

int run_with_status(std::string_view program, const std::function<int()>& body) { end(outcome(program, body)); }

std::string Stopwatch::elapsed_text() const {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  return number_text::format_fraction(elapsed.count());
}

}  // namespace driver
