// The whole-number reading: optional white space, an optional sign, decimal
// digits (a single underscore may stand between two digits), optional white
// space, and nothing else.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace whole_number {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits in which a single underscore may stand between
// two digits: the rule of every number written in a script, read here and
// by the line dialect's arithmetic literals.
struct DigitRun {
  std::size_t end;      // where the run stops: `from` when there are no digits
  std::size_t digits;   // how many digits it holds, underscores not counted
  std::uint64_t value;  // their value, exact for up to 19 digits
};

inline DigitRun digit_run(std::string_view text, std::size_t from) {
  std::size_t at = from;
  std::size_t underscores = 0;
  std::uint64_t value = 0;
  while (at < text.size() && is_digit(text[at])) {
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    ++at;
    if (at + 1 < text.size() && text[at] == '_' && is_digit(text[at + 1])) {
      ++at;
      ++underscores;
    }
  }
  return {at, at - from - underscores, value};
}

// The number in its normal decimal form: digits without leading zeros, "-"
// in front only when it is negative. Linear in the text, for callers that
// only ever print the number.
std::optional<std::string> read_decimal(std::string_view text);

// Whether the text is that normal form already, so that it reads as itself
// and a caller may keep it without a copy.
bool is_normal_decimal(std::string_view text);

// The same number as a GMP one. Inline, so that only the programs that call
// it link GMP (the semicolon programs read numbers as text).
inline std::optional<mpz_class> read(std::string_view text) {
  std::optional<std::string> decimal = read_decimal(text);
  if (!decimal) {
    return std::nullopt;
  }
  return mpz_class(*decimal, 10);
}

}  // namespace whole_number
