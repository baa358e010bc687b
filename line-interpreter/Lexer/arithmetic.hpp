// Arithmetic evaluation of initialisers and log values: decimal literals with
// + - * / // % ** and signs, giving a whole number or a fraction.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "failure.hpp"

namespace line::arithmetic {

// A whole number that fits in 64 bits is always held as std::int64_t, and
// only one beyond that range as mpz_class, so each value has one form and
// the common case allocates nothing.
using Number = std::variant<std::int64_t, mpz_class, double>;

// The text is no expression, or its value cannot be computed (a zero
// divisor, a power beyond the double range, a whole number too large).
class EvaluationError : public Failure {
 public:
  using Failure::Failure;
};

// The text is no expression at all: it holds a name, a misplaced operator,
// a literal with a leading zero or text after the expression.
class NotAnExpression : public EvaluationError {
 public:
  using EvaluationError::EvaluationError;
};

// Whole numbers may need up to 2^20 bits: a literal or a result that needs
// more fails the evaluation (a product or a power before it is computed),
// which bounds every evaluation in time and memory.
Number evaluate(std::string_view expression);

// The same evaluation with every whole number held by GMP until the end,
// where the result takes the form above: the reference that the 64-bit
// representation is checked against in tests and fuzzing.
Number evaluate_in_gmp(std::string_view expression);

// The number text form of either kind of number.
std::string format(const Number& number);

}  // namespace line::arithmetic
