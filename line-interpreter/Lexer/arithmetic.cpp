#include "arithmetic.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "gmp64.hpp"
#include "number_text.hpp"
#include "read_fraction.hpp"
#include "text.hpp"
#include "whole_number.hpp"

namespace line::arithmetic {

namespace {

// Whole numbers whose magnitude needs more bits than this make the
// evaluation fail. Literals, products and powers are checked before they
// are computed, so a huge power fails at once instead of exhausting memory
// (GMP aborts then); sums and quotients cannot outgrow their operands by
// more than a bit and are checked afterwards.
constexpr std::size_t max_bits = std::size_t{1} << 20;

// A whole literal of more digits than this never fits in max_bits.
constexpr std::size_t max_whole_digits = static_cast<std::size_t>(max_bits * 0.30102999566398120) + 1;

using Small = std::int64_t;

[[noreturn]] void fail(const char* reason) { throw EvaluationError(reason); }
[[noreturn]] void fail_reading(const char* reason) { throw NotAnExpression(reason); }

bool is_fraction(const Number& value) { return std::holds_alternative<double>(value); }

int sign_of(const Number& whole) {
  if (const auto* small = std::get_if<Small>(&whole)) {
    return (*small > 0) - (*small < 0);
  }
  return sgn(std::get<mpz_class>(whole));
}

// A whole number as a GMP one: `whole` itself when it is one, else `spare`
// set to its value.
const mpz_class& as_wide(const Number& whole, mpz_class& spare) {
  if (const auto* wide = std::get_if<mpz_class>(&whole)) {
    return *wide;
  }
  gmp64::set(spare, std::get<Small>(whole));
  return spare;
}

// A whole number that fits in 64 bits is held there, whichever operation
// made it, so that each value has one form.
void narrow_to_64_bits(Number& value) {
  const auto* wide = std::get_if<mpz_class>(&value);
  if (wide != nullptr && gmp64::fits(*wide)) {
    value = gmp64::get(*wide);
  }
}

// ---------------------------------------------------------------------------
// Correctly rounded conversion to double.

double with_sign(double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

// The nearest double (ties to even) to (q + s) * 2^exp2, where s is a
// positive amount below one when `sticky` is set and zero otherwise. When
// sticky, q must have at least 55 bits, so that s lies below the rounding bit.
double round_scaled(std::uint64_t q, bool sticky, long exp2, bool negative) {
  const int width = std::bit_width(q);
  const long top = width - 1 + exp2;  // the value lies in [2^top, 2^(top+1))
  if (top > 1023) {
    return with_sign(std::numeric_limits<double>::infinity(), negative);
  }
  const long precision = top >= -1022 ? 53 : 53 - (-1022 - top);  // fewer bits when subnormal
  if (precision < 0) {
    return with_sign(0.0, negative);  // below half the smallest subnormal
  }
  const long drop = width - precision;
  if (drop <= 0) {
    return with_sign(std::ldexp(static_cast<double>(q), static_cast<int>(exp2)), negative);
  }
  std::uint64_t kept = drop >= 64 ? 0 : q >> drop;
  const bool half = ((q >> (drop - 1)) & 1) != 0;
  const bool rest = sticky || (q & ((std::uint64_t{1} << (drop - 1)) - 1)) != 0;
  if (half && (rest || (kept & 1) != 0)) {
    ++kept;
  }
  return with_sign(std::ldexp(static_cast<double>(kept), static_cast<int>(exp2 + drop)), negative);
}

std::size_t bits_of(const mpz_class& value) { return mpz_sizeinbase(value.get_mpz_t(), 2); }

// The nearest double, or infinity with its sign beyond the double range
// (mpz_get_d would truncate).
double to_double(const mpz_class& value) {
  if (value == 0) {
    return 0.0;
  }
  const mpz_class magnitude = abs(value);
  const std::size_t width = bits_of(magnitude);
  if (width <= 64) {
    return round_scaled(gmp64::low_bits(magnitude), false, 0, value < 0);
  }
  const std::size_t shift = width - 56;
  mpz_class top;
  mpz_tdiv_q_2exp(top.get_mpz_t(), magnitude.get_mpz_t(), shift);
  const bool sticky = mpz_scan1(magnitude.get_mpz_t(), 0) < shift;
  return round_scaled(gmp64::low_bits(top), sticky, static_cast<long>(shift), value < 0);
}

// A 64-bit conversion rounds to nearest, ties to even, as the above does.
double to_double(const Number& value) {
  if (const auto* small = std::get_if<Small>(&value)) {
    return static_cast<double>(*small);
  }
  if (const auto* whole = std::get_if<mpz_class>(&value)) {
    return to_double(*whole);
  }
  return std::get<double>(value);
}

// a / b correctly rounded; b is not zero. The quotient is scaled to 55 or
// 56 bits, and the remainder becomes the sticky bit.
double divide_exactly(const mpz_class& a, const mpz_class& b) {
  const bool negative = (a < 0) != (b < 0);
  if (a == 0) {
    return with_sign(0.0, negative);
  }
  mpz_class numerator = abs(a);
  mpz_class denominator = abs(b);
  const long scale = static_cast<long>(bits_of(denominator)) - static_cast<long>(bits_of(numerator)) + 55;
  if (scale >= 0) {
    numerator <<= static_cast<mp_bitcnt_t>(scale);
  } else {
    denominator <<= static_cast<mp_bitcnt_t>(-scale);
  }
  mpz_class quotient;
  mpz_class remainder;
  mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
  return round_scaled(gmp64::low_bits(quotient), remainder != 0, -scale, negative);
}

// ---------------------------------------------------------------------------
// Operations. Two 64-bit operands are worked out in 64 bits while the result is
// exact; otherwise the whole numbers go to GMP, and the parser narrows each
// result back into 64 bits where it fits.

void check_width(const mpz_class& value) {
  if (bits_of(value) > max_bits) {
    fail("whole number too large");
  }
}

mpz_class checked(mpz_class value) {
  check_width(value);
  return value;
}

bool is_zero(const Number& value) {
  if (const auto* small = std::get_if<Small>(&value)) {
    return *small == 0;
  }
  if (const auto* whole = std::get_if<mpz_class>(&value)) {
    return *whole == 0;
  }
  return std::get<double>(value) == 0.0;
}

void check_divisor(const Number& divisor) {
  if (is_zero(divisor)) {
    fail("division by zero");
  }
}

// Whole numbers of at most 53 bits are exact doubles, so that their
// quotient in doubles is correctly rounded.
bool is_exact_double(Small value) {
  constexpr Small limit = Small{1} << 53;
  return value >= -limit && value <= limit;
}

Small floor_quotient(Small a, Small b) {
  const Small quotient = a / b;
  return a % b != 0 && (a < 0) != (b < 0) ? quotient - 1 : quotient;
}

// The remainder takes the divisor's sign. With a divisor of -1 it is zero,
// and a % -1 could overflow in C++.
Small floor_remainder(Small a, Small b) {
  if (b == -1) {
    return 0;
  }
  const Small remainder = a % b;
  return remainder != 0 && (remainder < 0) != (b < 0) ? remainder + b : remainder;
}

// a op b for a whole operation (+ - * // %) in 64 bits, into `out`; false,
// with `out` meaningless, when the exact result needs more. The divisor is
// not zero.
bool whole_operation(char op, Small a, Small b, Small& out) {
  switch (op) {
    case '+':
      return !__builtin_add_overflow(a, b, &out);
    case '-':
      return !__builtin_sub_overflow(a, b, &out);
    case '*':
      return !__builtin_mul_overflow(a, b, &out);
    case 'f':
      if (a == std::numeric_limits<Small>::min() && b == -1) {
        return false;
      }
      out = floor_quotient(a, b);
      return true;
    default:
      out = floor_remainder(a, b);
      return true;
  }
}

// a op b in 64 bits, into `result`; false, leaving it alone, when the exact
// result needs more. The divisor is not zero.
bool small_operation(char op, Small a, Small b, Number& result) {
  if (op == '/') {
    if (!is_exact_double(a) || !is_exact_double(b)) {
      return false;
    }
    result = static_cast<double>(a) / static_cast<double>(b);
    return true;
  }
  Small out = 0;
  if (!whole_operation(op, a, b, out)) {
    return false;
  }
  result = out;
  return true;
}

// The floored quotient and the remainder of two doubles, derived from the
// exact fmod so that the pair stays consistent (1 // 0.1 is 9.0).
std::pair<double, double> floored(double a, double b) {
  double mod = std::fmod(a, b);
  double div = (a - mod) / b;
  if (mod != 0.0) {
    if ((b < 0) != (mod < 0)) {
      mod += b;
      div -= 1.0;
    }
  } else {
    mod = std::copysign(0.0, b);
  }
  if (div != 0.0) {
    const double down = std::floor(div);
    div = div - down > 0.5 ? down + 1.0 : down;
  } else {
    div = std::copysign(0.0, a / b);
  }
  return {div, mod};
}

double fraction_operation(char op, double a, double b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    case 'f':
      return floored(a, b).first;
    default:
      return floored(a, b).second;
  }
}

// The binary operations on GMP numbers work in place on their left operand,
// so that a long chain of them reuses one whole number's storage. Sums and
// quotients cannot outgrow their operands by more than a bit and are checked
// afterwards; a product is checked before it is computed.
void wide_operation(char op, Number& a, const Number& b) {
  if (const auto* small = std::get_if<Small>(&a)) {
    a = gmp64::from(*small);
  }
  mpz_class& x = std::get<mpz_class>(a);
  mpz_class spare;
  const mpz_class& y = as_wide(b, spare);
  switch (op) {
    case '+':
      x += y;
      return check_width(x);
    case '-':
      x -= y;
      return check_width(x);
    case '*':
      // A product has the sum of its factors' bit counts, or one bit fewer.
      if (bits_of(x) + bits_of(y) - 1 > max_bits) {
        fail("whole number too large");
      }
      x *= y;
      return check_width(x);
    case '/':
      a = divide_exactly(x, y);
      return;
    case 'f':
      mpz_fdiv_q(x.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
      return;
    default:
      mpz_fdiv_r(x.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
      return;
  }
}

// An operation that 64 bits cannot do (out of line: line declarations row).
[[gnu::noinline]] void apply_beyond_small(char op, Number& a, const Number& b) {
  if (is_fraction(a) || is_fraction(b)) {
    a = fraction_operation(op, to_double(a), to_double(b));
    return;
  }
  wide_operation(op, a, b);
}

// op is one of + - * / % and 'f' for //.
void apply(char op, Number& a, const Number& b) {
  if (op == '/' || op == '%' || op == 'f') {
    check_divisor(b);
  }
  const auto* x = std::get_if<Small>(&a);
  const auto* y = std::get_if<Small>(&b);
  if (x != nullptr && y != nullptr && small_operation(op, *x, *y, a)) {
    return;
  }
  apply_beyond_small(op, a, b);
}

// A power computed in doubles. It fails where the result is no finite
// number: zero to a negative power, an overflow, or an operand that is
// already infinite with an infinite result. Not-a-number cannot come from
// the operands the grammar allows (the base is a literal, never negative,
// and no power yields NaN), but should pow return it, the power fails too:
// it would be no real result.
double fraction_power(double base, double exponent) {
  if (base == 0.0 && exponent < 0) {
    fail("zero to a negative power");
  }
  const double result = std::pow(base, exponent);
  if (!std::isfinite(result)) {
    fail("power beyond the double range");
  }
  return result;
}

// The magnitude of base ** exponent, for |base| of at least 2, needs
// floor(exponent * log2 |base|) + 1 bits; the estimate is off by far less
// than a bit, and the exact count is checked after computing.
bool power_may_fit(const mpz_class& base, const mpz_class& exponent) {
  if (exponent > max_bits) {
    return false;
  }
  long exp2 = 0;
  const double mantissa = mpz_get_d_2exp(&exp2, base.get_mpz_t());
  const double log2_base = static_cast<double>(exp2) + std::log2(std::fabs(mantissa));
  return exponent.get_d() * log2_base < static_cast<double>(max_bits) + 1.0;
}

mpz_class wide_power(const mpz_class& base, const mpz_class& exponent) {
  if (base == 0) {
    return exponent == 0 ? 1 : 0;
  }
  if (base == 1 || base == -1) {
    return base < 0 && mpz_odd_p(exponent.get_mpz_t()) ? -1 : 1;
  }
  if (!power_may_fit(base, exponent)) {
    fail("whole number too large");
  }
  mpz_class result;
  mpz_pow_ui(result.get_mpz_t(), base.get_mpz_t(), exponent.get_ui());
  return checked(std::move(result));
}

// base ** exponent by squaring, exponent at least zero; none when the
// result needs more than 64 bits. A square that overflows while factors
// remain means that the result would too, since every factor has a
// magnitude of at least 2.
std::optional<Small> small_power(Small base, Small exponent) {
  if (base == 0 || base == 1) {
    return exponent == 0 ? 1 : base;
  }
  if (base == -1) {
    return exponent % 2 == 0 ? 1 : -1;
  }
  Small result = 1;
  while (true) {
    if (exponent % 2 != 0 && __builtin_mul_overflow(result, base, &result)) {
      return std::nullopt;
    }
    exponent /= 2;
    if (exponent == 0) {
      return result;
    }
    if (__builtin_mul_overflow(base, base, &base)) {
      return std::nullopt;
    }
  }
}

Number whole_power(const Number& base, const Number& exponent) {
  const auto* x = std::get_if<Small>(&base);
  const auto* y = std::get_if<Small>(&exponent);
  if (x != nullptr && y != nullptr) {
    if (const auto result = small_power(*x, *y)) {
      return *result;
    }
  }
  mpz_class spare_base;
  mpz_class spare_exponent;
  return wide_power(as_wide(base, spare_base), as_wide(exponent, spare_exponent));
}

Number power(const Number& a, const Number& b) {
  if (!is_fraction(a) && !is_fraction(b) && sign_of(b) >= 0) {
    return whole_power(a, b);
  }
  return fraction_power(to_double(a), to_double(b));
}

void negate(Number& value) {
  if (auto* small = std::get_if<Small>(&value)) {
    if (*small == std::numeric_limits<Small>::min()) {
      mpz_class wide = gmp64::from(*small);
      mpz_neg(wide.get_mpz_t(), wide.get_mpz_t());
      value = std::move(wide);
    } else {
      *small = -*small;
    }
  } else if (auto* whole = std::get_if<mpz_class>(&value)) {
    mpz_neg(whole->get_mpz_t(), whole->get_mpz_t());
  } else {
    value = -std::get<double>(value);
  }
}

// ---------------------------------------------------------------------------
// Literals.

constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A literal may not run into a letter, an underscore or a point; nor into a
// digit, which only an underscore could have kept apart.
constexpr std::array<bool, 256> continues_literal = [] {
  std::array<bool, 256> set{};
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    set[static_cast<std::size_t>(c)] = whole_number::is_digit(byte) || is_letter(byte) || byte == '_' || byte == '.';
  }
  return set;
}();

// `value` into `out`, reusing `out` when it is already a 64-bit number
// (line declarations row: a whole literal is the usual token).
void set_small(Number& out, Small value) {
  if (auto* small = std::get_if<Small>(&out)) {
    *small = value;
  } else {
    out = value;
  }
}

// A whole literal of more than one digit that begins with 0, or of more
// digits than 64 bits hold, into `out`: only zeros may follow a leading 0.
[[gnu::noinline]] void unusual_whole_literal(std::string_view text, std::size_t digits, bool gmp_only,
                                             Number& out) {
  if (text.front() == '0') {
    if (text.find_first_not_of("0_") != std::string_view::npos) {
      fail_reading("leading zero");
    }
    out = gmp_only ? Number{mpz_class(0)} : Number{Small{0}};
    return;
  }
  if (digits > max_whole_digits) {
    fail("whole number too large");
  }
  out = checked(mpz_class(text::remove_chars(text, "_"), 10));
}

// A whole literal, underscores included, into `out`: in 64 bits where it
// fits, unless `gmp_only` (inline: arithmetic declarations row).
[[gnu::always_inline]] inline void whole_literal(std::string_view text, const whole_number::DigitRun& run, bool gmp_only, Number& out) {
  if (run.digits > 19 || (text.front() == '0' && run.digits > 1)) {  // 19 digits stay below 10^19
    unusual_whole_literal(text, run.digits, gmp_only, out);
  } else if (gmp_only || run.value > static_cast<std::uint64_t>(std::numeric_limits<Small>::max())) {
    out = gmp64::from_unsigned(run.value);
  } else {
    set_small(out, static_cast<Small>(run.value));
  }
}

// The exponent of an exponent part, saturated far beyond any double.
long long exponent_value(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  long long value = 0;
  for (const char c : text) {
    value = std::min(value * 10 + (c - '0'), 1'000'000'000'000'000LL);
  }
  return negative ? -value : value;
}

// Tells overflow from underflow for a literal outside the double range: the
// sign of its decimal order of magnitude is enough. The mantissa has a
// non-zero digit, or there would be no range error.
bool is_large(std::string_view literal) {
  const std::size_t e = std::min(literal.find_first_of("eE"), literal.size());
  const std::string_view mantissa = literal.substr(0, e);
  const auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const auto first = static_cast<long long>(mantissa.find_first_of("123456789"));
  const long long order = first < point ? point - first : point - first + 1;
  const long long exponent = e < literal.size() ? exponent_value(literal.substr(e + 1)) : 0;
  return order + exponent > 0;
}

// A fraction literal, without underscores: the nearest double, infinity
// when too large for one, zero when too small.
double fraction_literal(std::string_view literal) {
  double value = 0.0;
  const auto result = read_fraction::read(literal, value);
  if (result.error == std::errc::result_out_of_range) {
    return is_large(literal) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (result.error != std::errc{} || result.end != literal.data() + literal.size()) {
    fail_reading("not a literal");
  }
  return value;
}

// ---------------------------------------------------------------------------
// Scanning and parsing. Every rule is a loop, so that long sign runs and
// power chains cost no stack.

class Scanner {
 public:
  // Between tokens the scanner stands past any white space, so that each
  // stretch of it is skipped once.
  Scanner(std::string_view text, bool gmp_only) : text_(text), gmp_only_(gmp_only) { skip_space(); }

  // Each value the parser makes goes back into 64 bits where it fits,
  // unless every whole number stays in GMP until the end.
  void narrow(Number& value) const {
    if (!gmp_only_) {
      narrow_to_64_bits(value);
    }
  }

  bool at_end() const { return pos_ == text_.size(); }

  // The power operator, taken when it comes next.
  bool take_power() {
    if (peek() != '*' || peek(1) != '*') {
      return false;
    }
    pos_ += 2;
    skip_space();
    return true;
  }

  // + or -, taken when it comes next; 0 when neither does.
  char take_sum_operator() {
    const char c = peek();
    if (c != '+' && c != '-') {
      return 0;
    }
    ++pos_;
    skip_space();
    return c;
  }

  // *, /, // or %, taken when it comes next, // as 'f'; 0 when none does.
  // A power operator never comes here, as factors take all of theirs.
  char take_term_operator() {
    const char c = peek();
    if (c != '*' && c != '/' && c != '%') {
      return 0;
    }
    ++pos_;
    const bool floored = c == '/' && peek() == '/';
    pos_ += floored ? 1 : 0;
    skip_space();
    return floored ? 'f' : c;
  }

  // A run of signs; true when it negates.
  bool take_signs() {
    bool negative = false;
    while (const char sign = take_sum_operator()) {
      negative = negative != (sign == '-');
    }
    return negative;
  }

  // A literal must come next: whole digits, or a fraction with a point, an
  // exponent or both. It may not run into a letter, an underscore or a point.
  void literal(Number& out) {
    const std::size_t start = pos_;
    const whole_number::DigitRun whole = whole_number::digit_run(text_, pos_);
    pos_ = whole.end;
    const char next = peek();
    if (whole.digits == 0 || next == '.' || next == 'e' || next == 'E') {
      fraction(start, out);
    } else if (continues_literal[static_cast<unsigned char>(next)]) {
      fail_reading("not a literal");
    } else {
      whole_literal(std::string_view(text_.data() + start, pos_ - start), whole, gmp_only_, out);
    }
    skip_space();
  }

 private:
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  // Tab, form feed or space.
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\f'; }

  void skip_space() {
    std::size_t at = pos_;  // a local index: line declarations row
    while (at < text_.size() && is_space(text_[at])) {
      ++at;
    }
    pos_ = at;
  }

  // The rest of a literal from `start` on, past its whole digits, if it is
  // a fraction (out of line: line declarations row).
  [[gnu::noinline]] void fraction(std::size_t start, Number& out) {
    const bool point = peek() == '.';
    pos_ += point ? 1 : 0;
    const std::size_t fraction_digits = point ? skip_digits(0) : 0;
    if (pos_ - start == (point ? 1 : 0) && fraction_digits == 0) {
      fail_reading("not an expression");
    }
    skip_exponent();
    if (continues_literal[static_cast<unsigned char>(peek())]) {
      fail_reading("not a literal");
    }
    const std::string_view text = text_.substr(start, pos_ - start);
    const bool plain = text.find('_') == std::string_view::npos;
    out = plain ? fraction_literal(text) : fraction_literal(text::remove_chars(text, "_"));
  }

  // The digits `ahead` of the scanner and the scanner past them; their count.
  std::size_t skip_digits(std::size_t ahead) {
    const whole_number::DigitRun run = whole_number::digit_run(text_, pos_ + ahead);
    if (run.digits != 0) {
      pos_ = run.end;
    }
    return run.digits;
  }

  // e or E, an optional sign and digits; nothing is taken without digits.
  void skip_exponent() {
    if (peek() == 'e' || peek() == 'E') {
      skip_digits(peek(1) == '+' || peek(1) == '-' ? 2 : 1);
    }
  }

  std::string_view text_;
  bool gmp_only_;
  std::size_t pos_ = 0;
};

struct Operand {
  bool negative;
  Number base;
};

void apply_signs(const Scanner& scanner, bool negative, Number& value) {
  if (negative) {
    negate(value);
    scanner.narrow(value);
  }
}

// The parse rules write their value into `out`, which saves moving values
// of three kinds up through each rule.

// exponent = base ** exponent.
void power_step(const Scanner& scanner, const Number& base, Number& exponent) {
  exponent = power(base, exponent);
  scanner.narrow(exponent);
}

// After `base` and **: the chain of powers, read first and worked out from
// the right, with `base` raised to it at the end.
[[gnu::noinline]] void raise(Scanner& scanner, Number& base) {
  Operand last{scanner.take_signs(), {}};
  scanner.literal(last.base);
  std::vector<Operand> between;
  while (scanner.take_power()) {
    between.push_back(std::move(last));
    last = {scanner.take_signs(), {}};
    scanner.literal(last.base);
  }
  Number value = std::move(last.base);
  apply_signs(scanner, last.negative, value);
  for (std::size_t i = between.size(); i-- > 0;) {
    power_step(scanner, between[i].base, value);
    apply_signs(scanner, between[i].negative, value);
  }
  power_step(scanner, base, value);
  base = std::move(value);
}

// factor: signs, then a power: a literal, optionally followed by ** and a
// factor. So ** binds tighter than a sign on its left.
void factor(Scanner& scanner, Number& out) {
  const bool negative = scanner.take_signs();
  scanner.literal(out);
  if (scanner.take_power()) {
    raise(scanner, out);
  }
  apply_signs(scanner, negative, out);
}

// term: factors joined by * / // %, from left to right. `right` holds
// each factor after the first.
void term(Scanner& scanner, Number& out, Number& right) {
  factor(scanner, out);
  while (const char op = scanner.take_term_operator()) {
    factor(scanner, right);
    apply(op, out, right);
    scanner.narrow(out);
  }
}

// sum: terms joined by + -, from left to right.
void sum(Scanner& scanner, Number& out) {
  Number right;
  Number factor;
  term(scanner, out, factor);
  while (const char op = scanner.take_sum_operator()) {
    term(scanner, right, factor);
    apply(op, out, right);
    scanner.narrow(out);
  }
}

// The whole text must be one sum.
Number evaluate_with(std::string_view expression, bool gmp_only) {
  Scanner scanner(expression, gmp_only);
  Number value;
  sum(scanner, value);
  if (!scanner.at_end()) {
    fail_reading("text after the expression");
  }
  narrow_to_64_bits(value);
  return value;
}

}  // namespace

Number evaluate(std::string_view expression) { return evaluate_with(expression, false); }

Number evaluate_in_gmp(std::string_view expression) { return evaluate_with(expression, true); }

std::string format(const Number& number) {
  if (const auto* small = std::get_if<Small>(&number)) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, *small).ptr;
    return {digits, end};
  }
  if (const auto* whole = std::get_if<mpz_class>(&number)) {
    return number_text::format_whole(*whole);
  }
  return number_text::format_fraction(std::get<double>(number));
}

}  // namespace line::arithmetic
