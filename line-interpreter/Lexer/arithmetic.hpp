// Arithmetic evaluation of initialisers and log values: decimal literals with
// + - * / // % ** and signs, giving a whole number or a fraction.
#pragma once

#include <gmpxx.h>

#include <string>
#include <string_view>
#include <variant>

#include "failure.hpp"
#include "step_hook.hpp"

namespace line::arithmetic {

using Number = std::variant<mpz_class, double>;

// The text is no expression, or its value cannot be computed (a zero
// divisor, a power beyond the double range, a whole number too large).
class EvaluationError : public Failure {
 public:
  using Failure::Failure;
};

// Each step, weighted by the limbs it touches, goes to `hook` first.
Number evaluate(std::string_view expression, const StepHook& hook = {});

// The number text form of either kind of number.
std::string format(const Number& number, const StepHook& hook = {});

}  // namespace line::arithmetic
