// Arithmetic evaluation on any text: only EvaluationError may escape, and a
// finite result prints as a text that evaluates to the same number.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Lexer/arithmetic.hpp"

namespace arithmetic = line::arithmetic;

namespace {

void require(bool holds, const char* what, const std::string& printed) {
  if (!holds) {
    std::fprintf(stderr, "%s: %.200s\n", what, printed.c_str());
    std::abort();
  }
}

bool is_finite(const arithmetic::Number& number) {
  const auto* fraction = std::get_if<double>(&number);
  return fraction == nullptr || std::isfinite(*fraction);
}

bool same(const arithmetic::Number& a, const arithmetic::Number& b) {
  if (a.index() != b.index()) {
    return false;
  }
  if (const auto* whole = std::get_if<mpz_class>(&a)) {
    return *whole == std::get<mpz_class>(b);
  }
  const double x = std::get<double>(a);
  const double y = std::get<double>(b);
  return x == y && std::signbit(x) == std::signbit(y);
}

// An eighth of a program's budget: a whole one takes seconds to spend.
constexpr std::uint64_t fuzz_budget = arithmetic::WorkBudget::per_program / 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  arithmetic::WorkBudget budget(fuzz_budget);
  arithmetic::Number value;
  try {
    value = arithmetic::evaluate(std::string_view(reinterpret_cast<const char*>(data), size), budget);
  } catch (const arithmetic::EvaluationError&) {
    return 0;
  }
  const std::string printed = arithmetic::format(value);
  require(!printed.empty(), "empty text", printed);
  if (is_finite(value)) {
    require(same(arithmetic::evaluate(printed), value), "text reads back to another number", printed);
  }
  return 0;
}
