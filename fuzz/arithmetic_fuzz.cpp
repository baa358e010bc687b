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

// The bound on the work of one input, in the evaluator's step weights: the
// evaluator itself runs any expression to its end, however long it takes.
constexpr std::uint64_t max_weight = std::uint64_t{1} << 25;
struct WorkSpent {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t spent = 0;
  const StepHook bound = [&spent](std::uint64_t weight) {
    spent += weight;
    if (spent > max_weight) {
      throw WorkSpent{};
    }
  };
  arithmetic::Number value;
  try {
    value = arithmetic::evaluate(std::string_view(reinterpret_cast<const char*>(data), size), bound);
  } catch (const arithmetic::EvaluationError&) {
    return 0;
  } catch (const WorkSpent&) {
    return 0;
  }
  const std::string printed = arithmetic::format(value);
  require(!printed.empty(), "empty text", printed);
  if (is_finite(value)) {
    require(same(arithmetic::evaluate(printed), value), "text reads back to another number", printed);
  }
  return 0;
}
