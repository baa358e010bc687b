// The number text form of any double: it reads back to the same double, it
// always has a point or an exponent, it takes the exponent form exactly
// outside 1e-4 <= |x| < 1e16, and the portable way that the web build takes
// gives the very same text.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "number_text.hpp"

namespace {

void require(bool holds, const char* what, double value, const std::string& text) {
  if (!holds) {
    std::fprintf(stderr, "%s: %a printed as \"%s\"\n", what, value, text.c_str());
    std::abort();
  }
}

double read_back(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  require(error == std::errc{} && end == text.data() + text.size(), "unreadable", value, text);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(double)) {
    return -1;
  }
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string text = number_text::format_fraction(value);
  require(number_text::format_fraction_portable(value) == text, "portable text differs", value, text);
  if (std::isnan(value)) {
    require(text == "nan", "not-a-number", value, text);
    return 0;
  }
  if (std::isinf(value)) {
    require(text == (value < 0 ? "-inf" : "inf"), "infinity", value, text);
    return 0;
  }
  require(text.find_first_of(".e") != std::string::npos, "neither point nor exponent", value, text);
  require(std::bit_cast<std::uint64_t>(read_back(text)) == std::bit_cast<std::uint64_t>(value),
          "reads back to another double", value, text);
  const double magnitude = std::fabs(value);
  const bool exponent_form = magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16);
  require((text.find('e') != std::string::npos) == exponent_form, "wrong form", value, text);
  return 0;
}
