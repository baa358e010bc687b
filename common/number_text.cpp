#include "number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace number_text {

std::string format_whole(const mpz_class& value) { return value.get_str(10); }

namespace {

// Positional form for decimal exponents -4..15, at least one digit after the point.
std::string positional(std::string_view digits, int exponent) {
  std::string out;
  if (exponent < 0) {
    out = "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole_digits) {
    out = digits;
    out.append(whole_digits - digits.size(), '0');
    out += ".0";
    return out;
  }
  out = digits.substr(0, whole_digits);
  out += '.';
  out += digits.substr(whole_digits);
  return out;
}

// Exponent form: mantissa, "e", sign, at least two exponent digits.
std::string exponential(std::string_view digits, int exponent) {
  std::string out(digits.substr(0, 1));
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += exponent < 0 ? "e-" : "e+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) {
    out += '0';
  }
  out += std::to_string(magnitude);
  return out;
}

}  // namespace

std::string format_fraction(double value) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) {
    return sign + "0.0";
  }
  // Shortest round-trip digits in scientific layout: d[.ddd]e±XX.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits(scientific.substr(0, e));
  if (digits.size() > 1) {
    digits.erase(1, 1);  // the point after the first digit
  }
  int exponent = 0;
  const std::string_view exponent_text = scientific.substr(e + 1);
  const char* first = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(first, exponent_text.data() + exponent_text.size(), exponent);
  const bool positional_range = exponent >= -4 && exponent <= 15;
  return sign + (positional_range ? positional(digits, exponent) : exponential(digits, exponent));
}

}  // namespace number_text
