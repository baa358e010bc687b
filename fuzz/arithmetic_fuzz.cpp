// Arithmetic evaluation on any text: only EvaluationError may escape; the
// 64-bit representation gives what evaluating every whole number in GMP
// gives; a whole number that fits in 64 bits is held there; and a finite
// result prints as a text that evaluates to the same number.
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

// The evaluator is bounded by the width of whole numbers alone, which lets
// a long input raise many numbers near that width and work on them at
// length. Such inputs are left out here, so that each input of 64 KiB
// takes well under a second; expressions without powers keep their full
// length.
constexpr std::size_t max_powers = 4;
constexpr std::size_t max_length_with_powers = 1024;

bool within_bounds(std::string_view text) {
  std::size_t powers = 0;
  for (std::size_t at = text.find("**"); at != std::string_view::npos; at = text.find("**", at + 2)) {
    ++powers;
  }
  return powers == 0 || (powers <= max_powers && text.size() <= max_length_with_powers);
}

struct Outcome {
  bool failed = false;
  arithmetic::Number number;
};

using Evaluator = arithmetic::Number (*)(std::string_view);

Outcome run(Evaluator evaluator, std::string_view text) {
  Outcome outcome;
  try {
    outcome.number = evaluator(text);
  } catch (const arithmetic::EvaluationError&) {
    outcome.failed = true;
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!within_bounds(text)) {
    return 0;
  }
  const Outcome fast = run(arithmetic::evaluate, text);
  const Outcome wide = run(arithmetic::evaluate_in_gmp, text);
  const std::string input(text.substr(0, 200));
  require(fast.failed == wide.failed, "the 64-bit representation and GMP end differently", input);
  if (fast.failed) {
    return 0;
  }
  require(same(fast.number, wide.number), "the 64-bit representation and GMP give different numbers", input);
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
