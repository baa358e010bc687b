#include "number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

namespace number_text {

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

// Significant digits, without trailing zeros, and the decimal exponent of
// the first one: 1234.5 is "12345" and 3.
struct Digits {
  std::string digits;
  int exponent = 0;
};

#if defined(__cpp_lib_to_chars)
Digits shortest_by_to_chars(double magnitude) {
  // Shortest round-trip digits in scientific layout: d[.ddd]e±XX.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  Digits out{std::string(scientific.substr(0, e))};
  if (out.digits.size() > 1) {
    out.digits.erase(1, 1);  // the point after the first digit
  }
  const std::string_view exponent_text = scientific.substr(e + 1);
  const char* first = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(first, exponent_text.data() + exponent_text.size(), out.exponent);
  return out;
}
#endif

// The decimal of `count` significant digits nearest to the magnitude.
Digits rounded(double magnitude, int count) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*e", count - 1, magnitude);
  const std::string_view scientific(buffer, static_cast<std::size_t>(length));
  const std::size_t e = scientific.find('e');
  Digits out{std::string(scientific.substr(0, e)), std::atoi(buffer + e + 1)};
  if (out.digits.size() > 1) {
    out.digits.erase(1, 1);
  }
  return out;
}

// The next decimal up with as many digits: 1.29 gives 1.30, 9.99 gives 10.0.
Digits next_up(Digits number) {
  std::string& digits = number.digits;
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') {
    digits[--i] = '0';
  }
  if (i == 0) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++number.exponent;
  } else {
    ++digits[i - 1];
  }
  return number;
}

bool reads_back(const Digits& number, double magnitude) {
  const std::string text = number.digits + "e" + std::to_string(number.exponent - static_cast<int>(number.digits.size()) + 1);
  return std::strtod(text.c_str(), nullptr) == magnitude;
}

// A decimal of `count` digits that reads back, the nearest one if several
// do. Only two can: the nearest one, or, when that lies below on the
// narrower side of a power of two, the next one up.
std::optional<Digits> round_trip(double magnitude, int count) {
  Digits nearest = rounded(magnitude, count);
  if (reads_back(nearest, magnitude)) {
    return nearest;
  }
  Digits up = next_up(std::move(nearest));
  if (reads_back(up, magnitude)) {
    return up;
  }
  return std::nullopt;
}

// When some count of digits reads back, every larger count does too, and
// 17 always does: a search over 1..17 finds the fewest.
Digits shortest_by_printf(double magnitude) {
  int low = 1;
  int high = 17;
  Digits best = *round_trip(magnitude, high);
  while (low < high) {
    const int middle = (low + high) / 2;
    if (std::optional<Digits> found = round_trip(magnitude, middle)) {
      best = std::move(*found);
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  while (best.digits.size() > 1 && best.digits.back() == '0') {
    best.digits.pop_back();
  }
  return best;
}

// The number text form of a double from its shortest digits.
std::string format_with(double value, Digits (*shortest)(double)) {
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
  const Digits number = shortest(std::fabs(value));
  const bool positional_range = number.exponent >= -4 && number.exponent <= 15;
  return sign + (positional_range ? positional(number.digits, number.exponent)
                                  : exponential(number.digits, number.exponent));
}

}  // namespace

std::string format_fraction(double value) {
#if defined(__cpp_lib_to_chars)
  return format_with(value, shortest_by_to_chars);
#else
  return format_with(value, shortest_by_printf);
#endif
}

std::string format_fraction_portable(double value) { return format_with(value, shortest_by_printf); }

}  // namespace number_text
