#include "arithmetic.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "number_text.hpp"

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

static_assert(sizeof(unsigned long) * CHAR_BIT == 64, "mpz_get_ui must return 64 bits");

[[noreturn]] void fail(const char* reason) { throw EvaluationError(reason); }

std::uint64_t limbs_of(const Number& value) {
  const auto* whole = std::get_if<mpz_class>(&value);
  return whole == nullptr ? 1 : mpz_size(whole->get_mpz_t()) + 1;
}

// The weights of steps, for a host's step hook, in limbs touched.

// Linear in the operands, and more when both are long (a product or a
// quotient of two long numbers costs about n log n).
std::uint64_t operation_cost(const Number& a, const Number& b) {
  const std::uint64_t x = limbs_of(a);
  const std::uint64_t y = limbs_of(b);
  const std::uint64_t shorter = std::min(x, y);
  return x + y + shorter * static_cast<std::uint64_t>(std::bit_width(shorter));
}

// Converting between binary and decimal costs far more than an addition:
// about n log^2 n (18 ms for a number of 16,000 limbs).
std::uint64_t conversion_cost(std::uint64_t limbs) {
  const auto width = static_cast<std::uint64_t>(std::bit_width(limbs));
  return limbs * width * width;
}

std::uint64_t printing_cost(const Number& value) { return conversion_cost(limbs_of(value)); }

// Charged before the power is computed: the result's size, estimated from
// the operands and capped at the width limit, times its logarithm.
std::uint64_t power_cost(const Number& base, const Number& exponent) {
  const auto* x = std::get_if<mpz_class>(&base);
  const auto* y = std::get_if<mpz_class>(&exponent);
  if (x == nullptr || y == nullptr || *y <= 0) {
    return 1;
  }
  const std::uint64_t cap = max_bits / 64 + 2;
  const std::uint64_t times = mpz_fits_ulong_p(y->get_mpz_t()) != 0 ? std::min<std::uint64_t>(y->get_ui(), cap) : cap;
  const std::uint64_t limbs = std::min(cap, (limbs_of(base) - 1) * times + 1);
  return limbs * static_cast<std::uint64_t>(std::bit_width(limbs));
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
    return round_scaled(mpz_get_ui(magnitude.get_mpz_t()), false, 0, value < 0);
  }
  const std::size_t shift = width - 56;
  mpz_class top;
  mpz_tdiv_q_2exp(top.get_mpz_t(), magnitude.get_mpz_t(), shift);
  const bool sticky = mpz_scan1(magnitude.get_mpz_t(), 0) < shift;
  return round_scaled(mpz_get_ui(top.get_mpz_t()), sticky, static_cast<long>(shift), value < 0);
}

double to_double(const Number& value) {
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
  return round_scaled(mpz_get_ui(quotient.get_mpz_t()), remainder != 0, -scale, negative);
}

// ---------------------------------------------------------------------------
// Operations.

// The binary operations but the power work in place on their left operand,
// so that a long chain of them reuses one whole number's storage.

// The left operand's whole number when both operands are whole.
mpz_class* whole_pair(Number& a, const Number& b) {
  return std::holds_alternative<mpz_class>(b) ? std::get_if<mpz_class>(&a) : nullptr;
}

void check_width(const mpz_class& value) {
  if (bits_of(value) > max_bits) {
    fail("whole number too large");
  }
}

mpz_class checked(mpz_class value) {
  check_width(value);
  return value;
}

void add(Number& a, const Number& b) {
  if (auto* x = whole_pair(a, b)) {
    *x += std::get<mpz_class>(b);
    check_width(*x);
    return;
  }
  a = to_double(a) + to_double(b);
}

void subtract(Number& a, const Number& b) {
  if (auto* x = whole_pair(a, b)) {
    *x -= std::get<mpz_class>(b);
    check_width(*x);
    return;
  }
  a = to_double(a) - to_double(b);
}

void multiply(Number& a, const Number& b) {
  if (auto* x = whole_pair(a, b)) {
    const auto& y = std::get<mpz_class>(b);
    // A product has the sum of its factors' bit counts, or one bit fewer.
    if (bits_of(*x) + bits_of(y) - 1 > max_bits) {
      fail("whole number too large");
    }
    *x *= y;
    check_width(*x);
    return;
  }
  a = to_double(a) * to_double(b);
}

bool is_zero(const Number& value) {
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

void divide(Number& a, const Number& b) {
  check_divisor(b);
  if (auto* x = whole_pair(a, b)) {
    a = divide_exactly(*x, std::get<mpz_class>(b));
    return;
  }
  a = to_double(a) / to_double(b);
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

void floor_divide(Number& a, const Number& b) {
  check_divisor(b);
  if (auto* x = whole_pair(a, b)) {
    mpz_fdiv_q(x->get_mpz_t(), x->get_mpz_t(), std::get<mpz_class>(b).get_mpz_t());
    return;
  }
  a = floored(to_double(a), to_double(b)).first;
}

void modulo(Number& a, const Number& b) {
  check_divisor(b);
  if (auto* x = whole_pair(a, b)) {
    mpz_fdiv_r(x->get_mpz_t(), x->get_mpz_t(), std::get<mpz_class>(b).get_mpz_t());
    return;
  }
  a = floored(to_double(a), to_double(b)).second;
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

mpz_class whole_power(const mpz_class& base, const mpz_class& exponent) {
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

Number power(const Number& a, const Number& b) {
  const auto* x = std::get_if<mpz_class>(&a);
  const auto* y = std::get_if<mpz_class>(&b);
  if (x != nullptr && y != nullptr && *y >= 0) {
    return whole_power(*x, *y);
  }
  return fraction_power(to_double(a), to_double(b));
}

Number negate(Number value) {
  if (auto* whole = std::get_if<mpz_class>(&value)) {
    mpz_neg(whole->get_mpz_t(), whole->get_mpz_t());
    return value;
  }
  return -std::get<double>(value);
}

void apply(char op, Number& a, const Number& b, const StepHook& hook) {
  report_step(hook, operation_cost(a, b));
  switch (op) {
    case '+':
      return add(a, b);
    case '-':
      return subtract(a, b);
    case '*':
      return multiply(a, b);
    case '/':
      return divide(a, b);
    case 'f':
      return floor_divide(a, b);
    default:
      return modulo(a, b);
  }
}

// ---------------------------------------------------------------------------
// Literals.

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The whole literal's digits, underscores removed.
Number whole_literal(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return mpz_class(0);
  }
  if (first != 0) {
    fail("leading zero");
  }
  if (digits.size() > max_whole_digits) {
    fail("whole number too large");
  }
  if (digits.size() <= 19) {
    unsigned long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return mpz_class(value);
  }
  return checked(mpz_class(digits, 10));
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

Number fraction_literal(const std::string& literal) {
  double value = 0.0;
  const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    return is_large(literal) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (result.ec != std::errc{} || result.ptr != literal.data() + literal.size()) {
    fail("not a literal");
  }
  return value;
}

// ---------------------------------------------------------------------------
// Scanning and parsing. Every rule is a loop, so that long sign runs and
// power chains cost no stack.

class Scanner {
 public:
  Scanner(std::string_view text, const StepHook& hook) : text_(text), hook_(hook) {}

  const StepHook& hook() const { return hook_; }

  bool at_end() {
    skip_space();
    return pos_ == text_.size();
  }

  // The power operator, taken when it comes next.
  bool take_power() {
    skip_space();
    if (peek() != '*' || peek(1) != '*') {
      return false;
    }
    pos_ += 2;
    return true;
  }

  // The next operator if it is one of `operators`; // comes back as 'f'.
  std::optional<char> take_operator(std::string_view operators) {
    skip_space();
    const char c = peek();
    if (c == '\0' || operators.find(c) == std::string_view::npos) {
      return std::nullopt;
    }
    ++pos_;
    if (c == '/' && peek() == '/') {
      ++pos_;
      return 'f';
    }
    return c;
  }

  // A run of signs; true when it negates.
  bool take_signs() {
    bool negative = false;
    while (const auto sign = take_operator("+-")) {
      negative = negative != (*sign == '-');
    }
    return negative;
  }

  // A literal must come next; it may not run into a letter, an underscore
  // or a point.
  Number literal() {
    skip_space();
    std::string cleaned;
    const bool whole_digits = take_digits(cleaned);
    const bool point = peek() == '.';
    if (point) {
      cleaned += text_[pos_++];
    }
    const bool fraction_digits = point && take_digits(cleaned);
    if (!whole_digits && !fraction_digits) {
      fail("not an expression");
    }
    const bool exponent = take_exponent(cleaned);
    const char next = peek();
    if (is_letter(next) || next == '_' || next == '.') {
      fail("not a literal");
    }
    if (point || exponent) {
      report_step(hook_, cleaned.size() / 16 + 1);
      return fraction_literal(cleaned);
    }
    report_step(hook_, conversion_cost(cleaned.size() / 19 + 1));
    return whole_literal(cleaned);
  }

 private:
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\f')) {
      ++pos_;
    }
  }

  // Digits with single underscores between two digits; false when none.
  bool take_digits(std::string& out) {
    const std::size_t start = pos_;
    while (is_digit(peek())) {
      out += text_[pos_++];
      if (peek() == '_' && is_digit(peek(1))) {
        ++pos_;
      }
    }
    return pos_ != start;
  }

  // e or E, an optional sign and digits; nothing is taken without digits.
  bool take_exponent(std::string& out) {
    if (peek() != 'e' && peek() != 'E') {
      return false;
    }
    const std::size_t sign = peek(1) == '+' || peek(1) == '-' ? 1 : 0;
    if (!is_digit(peek(1 + sign))) {
      return false;
    }
    out.append(text_.substr(pos_, 1 + sign));
    pos_ += 1 + sign;
    take_digits(out);
    return true;
  }

  std::string_view text_;
  const StepHook& hook_;
  std::size_t pos_ = 0;
};

struct Operand {
  bool negative;
  Number base;
};

Number with_signs(bool negative, Number value) { return negative ? negate(std::move(value)) : value; }

// factor: signs, then a literal, then optionally ** and a factor. The chain
// of powers is read first and worked out from the right.
Number factor(Scanner& scanner) {
  const bool negative = scanner.take_signs();
  Number first = scanner.literal();
  if (!scanner.take_power()) {
    return with_signs(negative, std::move(first));
  }
  std::vector<Operand> chain;
  chain.push_back({negative, std::move(first)});
  do {
    const bool sign = scanner.take_signs();
    chain.push_back({sign, scanner.literal()});
  } while (scanner.take_power());
  Number value = with_signs(chain.back().negative, std::move(chain.back().base));
  for (std::size_t i = chain.size() - 1; i-- > 0;) {
    report_step(scanner.hook(), power_cost(chain[i].base, value));
    value = with_signs(chain[i].negative, power(chain[i].base, value));
  }
  return value;
}

Number term(Scanner& scanner) {
  Number value = factor(scanner);
  while (const auto op = scanner.take_operator("*/%")) {
    apply(*op, value, factor(scanner), scanner.hook());
  }
  return value;
}

Number sum(Scanner& scanner) {
  Number value = term(scanner);
  while (const auto op = scanner.take_operator("+-")) {
    apply(*op, value, term(scanner), scanner.hook());
  }
  return value;
}

}  // namespace

Number evaluate(std::string_view expression, const StepHook& hook) {
  Scanner scanner(expression, hook);
  Number value = sum(scanner);
  if (!scanner.at_end()) {
    fail("text after the expression");
  }
  return value;
}

std::string format(const Number& number, const StepHook& hook) {
  report_step(hook, printing_cost(number));
  if (const auto* whole = std::get_if<mpz_class>(&number)) {
    return number_text::format_whole(*whole);
  }
  return number_text::format_fraction(std::get<double>(number));
}

}  // namespace line::arithmetic
