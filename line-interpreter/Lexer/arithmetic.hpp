// Arithmetic evaluation of initialisers and log values: decimal literals with
// + - * / // % ** and signs, giving a whole number or a fraction.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "failure.hpp"
#include "step_hook.hpp"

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

// Each step, weighted by the limbs it touches, goes to `hook` first.
Number evaluate(std::string_view expression, const StepHook& hook = {});

// The same evaluation with every whole number held by GMP until the end,
// where the result takes the form above: what the 64-bit path is checked
// against in tests and fuzzing. It reports the same step weights.
Number evaluate_in_gmp(std::string_view expression, const StepHook& hook = {});

// The number text form of either kind of number.
std::string format(const Number& number, const StepHook& hook = {});

}  // namespace line::arithmetic
