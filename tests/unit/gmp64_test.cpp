// The 64-bit conversions that the web build takes, where long has 32 bits,
// against GMP's own calls with the 64-bit long of this platform.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "gmp64.hpp"

namespace {

constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();

TEST(Gmp64, ByLimbsAgreesWithALongOf64Bits) {
  static_assert(gmp64::long_has_64_bits, "the reference needs a 64-bit long");
  const std::vector<std::int64_t> values = {0, 1, -1, 42, -42, 0x7fffffff, 0x80000000, -0x80000000LL, -0x80000001LL,
                                            0xffffffff, 0x100000000, 0x123456789abcdef, lo, lo + 1, hi, hi - 1};
  for (const std::int64_t value : values) {
    mpz_class mine;
    gmp64::by_limbs::set(mine, value);
    EXPECT_EQ(mine, mpz_class(static_cast<long>(value))) << value;
    EXPECT_TRUE(gmp64::by_limbs::fits(mine)) << value;
    EXPECT_EQ(gmp64::by_limbs::get(mine), value);
    EXPECT_EQ(gmp64::by_limbs::low_bits(mine), mpz_get_ui(mine.get_mpz_t())) << value;
  }
  for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
    mpz_class mine;
    gmp64::by_limbs::set_unsigned(mine, value);
    EXPECT_EQ(mine, mpz_class(static_cast<unsigned long>(value))) << value;
  }
}

TEST(Gmp64, ByLimbsTellsWhatLiesBeyond64Bits) {
  const mpz_class two_to_63 = mpz_class(1) << 63;
  const mpz_class two_to_64 = mpz_class(1) << 64;
  const std::vector<mpz_class> beyond = {two_to_63, -two_to_63 - 1, two_to_64, -two_to_64, two_to_64 * 12345 + 7};
  for (const mpz_class& value : beyond) {
    EXPECT_FALSE(gmp64::by_limbs::fits(value)) << value;
    EXPECT_EQ(gmp64::by_limbs::fits(value), mpz_fits_slong_p(value.get_mpz_t()) != 0) << value;
    EXPECT_EQ(gmp64::by_limbs::low_bits(value), mpz_get_ui(value.get_mpz_t())) << value;
  }
  EXPECT_TRUE(gmp64::by_limbs::fits(-two_to_63));
}

}  // namespace
