#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "Lexer/arithmetic.hpp"
#include "Lexer/evaluation_memo.hpp"

namespace {

using line::arithmetic::EvaluationError;
using line::arithmetic::evaluate;
using line::arithmetic::evaluate_in_gmp;
using line::arithmetic::Number;

constexpr const char* fails = "<fails>";

using Evaluator = Number (*)(std::string_view);

// The printed result, or `fails` when the evaluation fails; any other
// exception escapes and fails the test.
std::string outcome(std::string_view expression, Evaluator evaluator = evaluate) {
  try {
    return line::arithmetic::format(evaluator(expression));
  } catch (const EvaluationError&) {
    return fails;
  }
}

struct Case {
  std::string_view expression;
  const char* expected;
};

void check_all(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(c.expression), c.expected) << "expression: " << c.expression;
    EXPECT_EQ(outcome(c.expression, evaluate_in_gmp), c.expected) << "in GMP: " << c.expression;
  }
}

// The whole number result, in whichever form it is held.
mpz_class whole_result(std::string_view expression) {
  const Number value = evaluate(expression);
  if (const auto* small = std::get_if<std::int64_t>(&value)) {
    return mpz_class(static_cast<long>(*small));
  }
  return std::get<mpz_class>(value);
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) {
    out += piece;
  }
  return out;
}

TEST(Arithmetic, WholeLiterals) {
  check_all({
      {"0", "0"},
      {"00", "0"},
      {"0_0", "0"},
      {"007", fails},
      {"0_7", fails},
      {"01", fails},
      {"1_000", "1000"},
      {"1_000_000", "1000000"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1__000", fails},
      {"1_", fails},
      {"_1", fails},
      {"12abc", fails},
      {"1x", fails},
      {"1 2", fails},
  });
}

TEST(Arithmetic, FractionLiterals) {
  check_all({
      {"5.", "5.0"},
      {".5", "0.5"},
      {"2.25", "2.25"},
      {"0.1", "0.1"},
      {"1e3", "1000.0"},
      {"1.5E-2", "0.015"},
      {"1e+2", "100.0"},
      {".5e1", "5.0"},
      {"5.e1", "50.0"},
      {"007.5", "7.5"},
      {"00e1", "0.0"},
      {"1_0.2_5", "10.25"},
      {"1e1_0", "10000000000.0"},
      {"1e400", "inf"},
      {"1e-400", "0.0"},
      {"0.00001e-99999999999999999999", "0.0"},
      {"123.4e99999999999999999999", "inf"},
      {"2e-324", "0.0"},
      {"3e-324", "5e-324"},
      {"1_.5", fails},
      {"1._5", fails},
      {"1e_5", fails},
      {"1e", fails},
      {"1e+", fails},
      {"1e5e5", fails},
      {"1e5.", fails},
      {".", fails},
      {".e1", fails},
      {"1.2.3", fails},
      {"5..", fails},
      {"1.5x", fails},
      {"1.5_", fails},
  });
}

TEST(Arithmetic, WhiteSpaceAndMalformedTexts) {
  check_all({
      {" \t\f1 +\t2 \f", "3"},
      {"1\n", fails},
      {"1\v", fails},
      {"1\r", fails},
      {"\xc2\xa0" "1", fails},
      {"1 . 5", fails},
      {"2 * * 3", fails},
      {"2 / / 3", fails},
      {"2 */ 3", fails},
      {"", fails},
      {"  ", fails},
      {"+", fails},
      {"1 +", fails},
      {"* 2", fails},
      {"2*", fails},
      {"2 **", fails},
      {"a", fails},
      {"x + 1", fails},
      {"\"1\"", fails},
      {"(1)", fails},
      {"1)", fails},
      {std::string_view("1\0", 2), fails},
      {"1 ^ 2", fails},
      {"1 = 1", fails},
  });
}

TEST(Arithmetic, SumsAndProducts) {
  check_all({
      {"1+2", "3"},
      {"1-2", "-1"},
      {"2*3", "6"},
      {"1 - 2 - 3", "-4"},
      {"1 + 2 * 3", "7"},
      {"2 * 3 - 4 * 5", "-14"},
      {"99999999999999999999 * 99999999999999999999", "9999999999999999999800000000000000000001"},
      {"1 + 2.5", "3.5"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"2.5 * 2", "5.0"},
      {"3 - 0.5", "2.5"},
      {"1e308 * 10", "inf"},
      {"-1e308 * 10", "-inf"},
      {"1e308 + 1e308", "inf"},
      {"1e400 - 1e400", "nan"},
  });
}

TEST(Arithmetic, TrueDivisionIsCorrectlyRounded) {
  check_all({
      {"4/2", "2.0"},
      {"1/3", "0.3333333333333333"},
      {"-7/2", "-3.5"},
      {"7/-2", "-3.5"},
      {"7.0/2", "3.5"},
      {"0/-5", "-0.0"},
      {"0/5", "0.0"},
      {"1/0", fails},
      {"1/0.0", fails},
      {"1.5/0", fails},
      {"1/-0.0", fails},
      {"1e308 / 1e-10", "inf"},
      {"10 ** 400 / 10 ** 399", "10.0"},
      {"10 ** 400 / 3", "inf"},
      {"-10 ** 400 / 3", "-inf"},
      {"1 / 10 ** 400", "0.0"},
      // Ties go to even, and a non-zero remainder breaks a tie upwards.
      {"9007199254740993 / 1", "9007199254740992.0"},
      {"9007199254740995 / 1", "9007199254740996.0"},
      {"90071992547409931 / 10", "9007199254740994.0"},
      // Subnormal results and the underflow boundary.
      {"1 / 2 ** 1074", "5e-324"},
      {"3 / 2 ** 1076", "5e-324"},
      {"1 / 2 ** 1075", "0.0"},
      {"2 ** 1024 / 2 ** 1", "8.98846567431158e+307"},
      {"2 ** 1024 / 1", "inf"},
  });
}

TEST(Arithmetic, WholeNumbersMeetingFractionsRoundToNearest) {
  check_all({
      {"9007199254740993 + 0.0", "9007199254740992.0"},
      {"9007199254740995 + 0.0", "9007199254740996.0"},
      {"2 ** 64 + 0.5", "1.8446744073709552e+19"},
      {"2 ** 1024 - 2 ** 970 - 1 + 0.0", "1.7976931348623157e+308"},
      {"2 ** 1024 - 2 ** 970 + 0.0", "inf"},
      {"10 ** 400 + 0.5", "inf"},
      {"0.5 - 10 ** 400", "-inf"},
      {"10 ** 400 * 0.0", "nan"},
  });
}

TEST(Arithmetic, FloorDivisionAndRemainder) {
  check_all({
      {"7//2", "3"},
      {"-7//2", "-4"},
      {"-7//-2", "3"},
      {"7%2", "1"},
      {"-7%2", "1"},
      {"7%-2", "-1"},
      {"-7%-2", "-1"},
      {"10 ** 400 // 10 ** 399", "10"},
      {"-10 ** 400 % 7", "3"},
      {"7.5//2", "3.0"},
      {"-7.5//2", "-4.0"},
      {"7.5%2", "1.5"},
      {"-7.5%2", "0.5"},
      {"7//2.0", "3.0"},
      {"1//0.1", "9.0"},
      {"1%0.1", "0.09999999999999995"},
      {"5%-2.5", "-0.0"},
      {"-5%2.5", "0.0"},
      {"0.0//-1", "-0.0"},
      {"-5 // 1e400", "-1.0"},
      {"-5 % 1e400", "inf"},
      {"1//0", fails},
      {"1%0", fails},
      {"1%0.0", fails},
      {"1.0//0", fails},
      {"1.0//-0.0", fails},
  });
}

TEST(Arithmetic, Powers) {
  check_all({
      {"2**10", "1024"},
      {"0**0", "1"},
      {"0**5", "0"},
      {"0 ** 10 ** 400", "0"},
      {"1 ** 10 ** 400", "1"},
      {"2**3**2", "512"},
      {"-2**2", "-4"},
      {"2**-1", "0.5"},
      {"2 ** -3 ** 2", "0.001953125"},
      {"2 ** -2 ** 2", "0.0625"},
      {"1 ** -5", "1.0"},
      {"2 ** -1075", "0.0"},
      {"4**0.5", "2.0"},
      {"2.0**3", "8.0"},
      {"1.5 ** 2", "2.25"},
      {"2**0.5", "1.4142135623730951"},
      {"10 ** 2 ** -1", "3.1622776601683795"},
      {"-2.0 ** 0.5", "-1.4142135623730951"},
      {"0.5 ** 1e400", "0.0"},
      {"1e400 ** 0", "1.0"},
      {"0 ** -0", "1"},
      {"0 ** -1", fails},
      {"0.0 ** -1", fails},
      {"0 ** -0.5", fails},
      {"1e400 ** 2", fails},
      {"10.0 ** 400", fails},
      {"2.0 ** 1e400", fails},
      {"2.0 ** 10 ** 400", fails},
      {"2 ** 2 ** 2 ** 2 ** 2 ** 2", fails},
  });
}

TEST(Arithmetic, Signs) {
  check_all({
      {"-0.0", "-0.0"},
      {"--0.0", "0.0"},
      {"-0", "0"},
      {"+5", "5"},
      {"+-5", "-5"},
      {"2--3", "5"},
      {"2+-+-3", "5"},
      {"- - -1", "-1"},
      {"-", fails},
      {"2-", fails},
      {"- -", fails},
  });
}

// Results beside the ends of the 64-bit range are exact, whether the 64-bit
// path computes them or hands them on to GMP.
TEST(Arithmetic, WholeNumbersAroundThe64BitLimits) {
  check_all({
      {"9223372036854775807 + 1", "9223372036854775808"},
      {"9223372036854775807 + 0", "9223372036854775807"},
      {"-9223372036854775807 - 1", "-9223372036854775808"},
      {"-9223372036854775807 - 2", "-9223372036854775809"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"--9223372036854775808", "9223372036854775808"},
      {"9223372036854775808 - 1", "9223372036854775807"},
      {"-9223372036854775809 + 1", "-9223372036854775808"},
      {"9999999999999999999 - 9999999999999999999", "0"},
      {"18446744073709551615 - 9223372036854775808", "9223372036854775807"},
      {"9223372036854775807 * -1", "-9223372036854775807"},
      {"-9223372036854775808 * -1", "9223372036854775808"},
      {"-9223372036854775808 * 1", "-9223372036854775808"},
      {"4294967296 * 4294967296", "18446744073709551616"},
      {"-4294967296 * 2147483648", "-9223372036854775808"},
      {"3037000499 * 3037000499", "9223372030926249001"},
      {"3037000500 * 3037000500", "9223372037000250000"},
      {"2 ** 62 * 2", "9223372036854775808"},
      {"2 ** 62 * -2", "-9223372036854775808"},
      {"-9223372036854775808 // -1", "9223372036854775808"},
      {"-9223372036854775808 % -1", "0"},
      {"-9223372036854775808 // 1", "-9223372036854775808"},
      {"-9223372036854775808 % 1", "0"},
      {"-9223372036854775808 // 9223372036854775807", "-2"},
      {"-9223372036854775808 % 9223372036854775807", "9223372036854775806"},
      {"9223372036854775807 // -9223372036854775808", "-1"},
      {"9223372036854775807 % -9223372036854775808", "-1"},
      {"2 ** 64 // 2 - 1", "9223372036854775807"},
      {"2 ** 64 % 3", "1"},
      {"-2 ** 64 % 9223372036854775807", "9223372036854775805"},
      {"-2 ** 64 // -2", "9223372036854775808"},
      {"2 ** 63", "9223372036854775808"},
      {"2 ** 63 - 1", "9223372036854775807"},
      {"-2 ** 63", "-9223372036854775808"},
      {"- -2 ** 63", "9223372036854775808"},
      {"2 ** 62", "4611686018427387904"},
      {"3037000499 ** 2", "9223372030926249001"},
      {"3037000500 ** 2", "9223372037000250000"},
      {"7 ** 22", "3909821048582988049"},
      {"7 ** 23", "27368747340080916343"},
      {"10 ** 18", "1000000000000000000"},
      {"10 ** 19", "10000000000000000000"},
      {"9223372036854775807 ** 1", "9223372036854775807"},
      {"9223372036854775807 ** 2", "85070591730234615847396907784232501249"},
      {"0 ** 9223372036854775807", "0"},
      {"1 ** 9223372036854775808", "1"},
      {"2 ** 9223372036854775807", fails},
      // Conversions to double round to nearest, ties to even.
      {"9223372036854775807 + 0.0", "9.223372036854776e+18"},
      {"-9223372036854775808 + 0.0", "-9.223372036854776e+18"},
      {"4611686018427388416 + 0.0", "4.611686018427388e+18"},
      {"4611686018427389440 + 0.0", "4.61168601842739e+18"},
      {"9223372036854775807 / 1", "9.223372036854776e+18"},
      {"-9223372036854775808 / -3", "3.0744573456182584e+18"},
      {"9007199254740992 / 3", "3002399751580330.5"},
      {"9223372036854775807 / 9223372036854775806", "1.0"},
  });
}

// A whole number that fits in 64 bits has one form, however it was made, so
// that comparing and printing never meet two forms of one value.
TEST(Arithmetic, WholeNumbersWithin64BitsAreHeldIn64Bits) {
  for (const Evaluator evaluator : {evaluate, evaluate_in_gmp}) {
    for (const char* expression : {"9223372036854775808 - 1", "-9223372036854775808", "2 ** 64 // 2 ** 2",
                                   "-2 ** 63", "10 ** 400 % 7", "10 ** 400 - 10 ** 400", "0 ** 10 ** 400"}) {
      EXPECT_TRUE(std::holds_alternative<std::int64_t>(evaluator(expression))) << expression;
    }
    for (const char* expression : {"9223372036854775808", "2 ** 63", "-9223372036854775807 - 2"}) {
      EXPECT_TRUE(std::holds_alternative<mpz_class>(evaluator(expression))) << expression;
    }
  }
}

// GMP allocations, counted while a test installs these.
std::size_t gmp_allocations = 0;
void* counting_allocate(std::size_t size) {
  ++gmp_allocations;
  return std::malloc(size);
}
void* counting_reallocate(void* block, std::size_t, std::size_t size) {
  ++gmp_allocations;
  return std::realloc(block, size);
}
void counting_free(void* block, std::size_t) { std::free(block); }

// Whole numbers within 64 bits never reach GMP, so that the common case
// allocates nothing for them.
TEST(Arithmetic, WholeNumbersWithin64BitsAllocateNoGmpStorage) {
  void* (*allocate)(std::size_t) = nullptr;
  void* (*reallocate)(void*, std::size_t, std::size_t) = nullptr;
  void (*release)(void*, std::size_t) = nullptr;
  mp_get_memory_functions(&allocate, &reallocate, &release);
  mp_set_memory_functions(counting_allocate, counting_reallocate, counting_free);
  for (const char* expression : {"123456 + 2 * 3 - 4 // 5", "-7 % 3 * 2 ** 61", "9223372036854775807 - 1 + 0.5",
                                 "-9223372036854775807 - 1", "1_000 ** 2 // -7", "7 / 2"}) {
    line::arithmetic::format(evaluate(expression));
    EXPECT_EQ(gmp_allocations, 0u) << expression;
  }
  line::arithmetic::format(evaluate("2 ** 64"));
  EXPECT_GT(gmp_allocations, 0u);
  mp_set_memory_functions(allocate, reallocate, release);
}

// Whole numbers may need up to 2^20 bits; one bit more fails, whichever
// operation or literal produces it.
TEST(Arithmetic, WholeNumberWidthLimit) {
  const mpz_class largest = (mpz_class(1) << 1048576) - 1;
  EXPECT_EQ(whole_result("2 ** 1048575 - 1 + 2 ** 1048575"), largest);
  EXPECT_EQ(whole_result(largest.get_str()), largest);
  // Built with append: GCC 12 warns falsely (-Wrestrict) on "text" + std::string&&.
  EXPECT_EQ(whole_result(std::string("-").append(largest.get_str())), -largest);
  EXPECT_EQ(outcome(mpz_class(largest + 1).get_str()), fails);
  EXPECT_EQ(whole_result("2 ** 524288 * 2 ** 524287"), mpz_class(1) << 1048575);
  EXPECT_EQ(mpz_sizeinbase(whole_result("3 ** 661577").get_mpz_t(), 2), 1048575u);
  check_all({
      {"2 ** 1048576", fails},
      {"2 ** 1048575 * 2", fails},
      {"2 ** 1048575 + 2 ** 1048575", fails},
      {"-2 ** 1048575 - 2 ** 1048575", fails},
      {"2 ** 524288 * 2 ** 524288", fails},
      {"3 ** 661578", fails},
      {"2 ** 10 ** 400", fails},
  });
}

// Inputs that would take long, recurse deeply or need huge numbers.
TEST(Arithmetic, LongAndCostlyTextsFinishQuickly) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(outcome(std::string(1'000'000, '7')), fails);
  EXPECT_EQ(outcome("1" + std::string(1'000'000, '0') + ".5"), "inf");
  EXPECT_EQ(outcome("0." + std::string(1'000'000, '0') + "1"), "0.0");
  EXPECT_EQ(outcome("9**999999"), fails);
  EXPECT_EQ(outcome("9 ** 99999999999999999999999999999"), fails);
  EXPECT_EQ(outcome(repeated("1+", 5'000'000) + "1"), "5000001");
  EXPECT_EQ(outcome(repeated("-", 100'000) + "1"), "1");
  EXPECT_EQ(outcome(repeated("-", 100'001) + "1"), "-1");
  EXPECT_EQ(outcome(repeated("2**", 50'000) + "2"), fails);
  EXPECT_EQ(outcome(repeated("1 ** -", 50'000) + "1"), "1.0");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 60.0);
}

// Operations on near-limit numbers are each bounded by the width limit, and
// a long run of them is computed in full.
TEST(Arithmetic, LongRunsOfOperationsOnNearLimitNumbersRunToTheirEnd) {
  const std::string long_run = "2 ** 1048000" + repeated(" // 1", 2'000) + " // 2 ** 1047990";
  EXPECT_EQ(outcome(long_run), "1024");
  EXPECT_EQ(outcome(long_run, evaluate_in_gmp), "1024");
}

}  // namespace

// A memo gives what evaluation gives, round after round, whether it kept
// the text (64 bits, fractions), worked it out again (wide numbers,
// failures) or forgot it in between.
TEST(EvaluationMemo, AgreesWithEvaluation) {
  constexpr std::string_view texts[] = {"1+2*3-4//5", "7.5/4**2", "2**200", "1/0", "-9223372036854775807-1",
                                        "0.1+0.2", "x+1", "1e400"};
  line::EvaluationMemo memo;
  for (int round = 0; round < 4; ++round) {
    memo.next_round();
    for (const std::string_view text : texts) {
      if (round == 2 && text.size() % 2 == 0) {
        continue;  // not asked this round: may be forgotten
      }
      std::string remembered;
      try {
        remembered = line::arithmetic::format(memo.evaluate(text));
      } catch (const EvaluationError&) {
        remembered = fails;
      }
      EXPECT_EQ(remembered, outcome(text)) << "round " << round << ", expression: " << text;
    }
  }
  // Enough texts that a round asking for one of them forgets the others.
  for (int round = 0; round < 3; ++round) {
    memo.next_round();
    for (int i = 0; i < (round == 1 ? 1 : 300); ++i) {
      const std::string text = std::to_string(i) + "*3+1";
      EXPECT_EQ(std::get<std::int64_t>(memo.evaluate(text)), 3 * i + 1) << text;
    }
  }
}
