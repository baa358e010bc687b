// The whole-number reading: optional white space, an optional sign, decimal
// digits (a single underscore may stand between two digits), optional white
// space, and nothing else.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

namespace whole_number {

// The number in its normal decimal form: digits without leading zeros, "-"
// in front only when it is negative. Linear in the text, for callers that
// only ever print the number.
std::optional<std::string> read_decimal(std::string_view text);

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
