// Arithmetic evaluation on any text: only EvaluationError may escape; the
// 64-bit path gives what evaluating every whole number in GMP gives, with
// the same step weights, and so does evaluating with no hook installed; a
// whole number that fits in 64 bits is held there; and a finite result
// prints as a text that evaluates to the same number.
#include <bit>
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

// The same form and value; fractions bit for bit, so that signed zeros and
// not-a-number compare too.
bool same(const arithmetic::Number& a, const arithmetic::Number& b) {
  if (a.index() != b.index()) {
    return false;
  }
  if (const auto* small = std::get_if<std::int64_t>(&a)) {
    return *small == std::get<std::int64_t>(b);
  }
  if (const auto* whole = std::get_if<mpz_class>(&a)) {
    return *whole == std::get<mpz_class>(b);
  }
  return std::bit_cast<std::uint64_t>(std::get<double>(a)) == std::bit_cast<std::uint64_t>(std::get<double>(b));
}

// The bound on the work of one input, in the evaluator's step weights: the
// evaluator itself runs any expression to its end, however long it takes.
constexpr std::uint64_t max_weight = std::uint64_t{1} << 25;
struct WorkSpent {};

struct Outcome {
  enum Kind { value, failed, stopped } kind = value;
  arithmetic::Number number;
  std::uint64_t spent = 0;
};

using Evaluator = arithmetic::Number (*)(std::string_view, const StepHook&);

Outcome run(Evaluator evaluator, std::string_view text) {
  Outcome outcome;
  const StepHook bound = [&outcome](std::uint64_t weight) {
    outcome.spent += weight;
    if (outcome.spent > max_weight) {
      throw WorkSpent{};
    }
  };
  try {
    outcome.number = evaluator(text, bound);
  } catch (const arithmetic::EvaluationError&) {
    outcome.kind = Outcome::failed;
  } catch (const WorkSpent&) {
    outcome.kind = Outcome::stopped;
  }
  return outcome;
}

Outcome run_unwatched(std::string_view text) {
  Outcome outcome;
  try {
    outcome.number = arithmetic::evaluate(text);
  } catch (const arithmetic::EvaluationError&) {
    outcome.kind = Outcome::failed;
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome fast = run(arithmetic::evaluate, text);
  const Outcome wide = run(arithmetic::evaluate_in_gmp, text);
  const std::string input(text.substr(0, 200));
  require(fast.kind == wide.kind, "the 64-bit path and GMP end differently", input);
  require(fast.spent == wide.spent, "the 64-bit path and GMP weigh their steps differently", input);
  if (fast.kind == Outcome::stopped) {
    return 0;
  }
  // Without a hook the common expression takes a shorter way; anything else
  // costs what the bounded runs above have already spent.
  const Outcome unwatched = run_unwatched(text);
  require(unwatched.kind == fast.kind, "the unwatched run ends differently", input);
  if (fast.kind != Outcome::value) {
    return 0;
  }
  require(same(unwatched.number, fast.number), "the unwatched run gives another number", input);
  require(same(fast.number, wide.number), "the 64-bit path and GMP give different numbers", input);
  if (const auto* whole = std::get_if<mpz_class>(&fast.number)) {
    require(mpz_fits_slong_p(whole->get_mpz_t()) == 0, "a 64-bit whole number held by GMP", input);
  }
  const std::string printed = arithmetic::format(fast.number);
  require(!printed.empty(), "empty text", printed);
  if (is_finite(fast.number)) {
    require(same(arithmetic::evaluate(printed), fast.number), "text reads back to another number", printed);
  }
  return 0;
}
