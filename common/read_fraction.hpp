// A decimal text as the nearest double, as std::from_chars reads it, also
// where the standard library has no floating-point std::from_chars (the web
// build's): there strtod reads it, correctly rounded too.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace read_fraction {

// What std::from_chars says: success, result_out_of_range (the value is
// then unchanged) or invalid_argument; `end` is where the reading stopped.
struct Result {
  std::errc error{};
  const char* end = nullptr;
};

inline Result read(std::string_view text, double& value) {
#if defined(__cpp_lib_to_chars)
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return {error, end};
#else
  const std::string copy(text);  // strtod needs the terminating NUL
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(copy.c_str(), &end);
  const char* stop = text.data() + (end - copy.c_str());
  if (end == copy.c_str()) {
    return {std::errc::invalid_argument, text.data()};
  }
  // strtod also says ERANGE for a result below the normal range that it
  // still gives; only zero and infinity are out of range for from_chars.
  if (errno == ERANGE && (read == 0 || std::isinf(read))) {
    return {std::errc::result_out_of_range, stop};
  }
  value = read;
  return {std::errc{}, stop};
#endif
}

}  // namespace read_fraction
