// Arithmetic evaluation of initialisers and log values: decimal literals with
// + - * / // % ** and signs, giving a whole number or a fraction.
#pragma once

#include <gmpxx.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace line::arithmetic {

using Number = std::variant<mpz_class, double>;

// The text is no expression, or its value cannot be computed (a zero
// divisor, a power beyond the double range, a whole number too large).
class EvaluationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Number evaluate(std::string_view expression);

// The number text form of either kind of number.
std::string format(const Number& number);

}  // namespace line::arithmetic
