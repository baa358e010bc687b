// Arithmetic evaluation of initialisers and log values: decimal literals with
// + - * / // % ** and signs, giving a whole number or a fraction.
#pragma once

#include <gmpxx.h>

#include <cstdint>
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

// Work on whole numbers, counted in units of about one limb (64 bits) of
// operand touched. Each operation is bounded by the width limit, but a long
// text or a long script of operations on near-limit numbers is not, so one
// budget serves all evaluations of a program.
class WorkBudget {
 public:
  static constexpr std::uint64_t per_program = std::uint64_t{1} << 28;  // about two seconds at worst

  explicit WorkBudget(std::uint64_t units = per_program) : left_(units) {}

  // Throws EvaluationError once the budget is spent.
  void spend(std::uint64_t units);

 private:
  std::uint64_t left_;
};

Number evaluate(std::string_view expression, WorkBudget& budget);
Number evaluate(std::string_view expression);  // with a budget of its own

// The number text form of either kind of number.
std::string format(const Number& number);
std::string format(const Number& number, WorkBudget& budget);

}  // namespace line::arithmetic
