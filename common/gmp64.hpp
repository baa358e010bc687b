// 64-bit numbers in and out of GMP's whole numbers on every platform. GMP
// takes and gives machine numbers as long, which has only 32 bits on some
// (WebAssembly among them); where it has 64, these are GMP's own calls.
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace gmp64 {

// The ways that do without a 64-bit long, built everywhere so that the unit
// tests can hold them against GMP's own calls.
namespace by_limbs {

inline void set_unsigned(mpz_class& to, std::uint64_t value) {
  mpz_import(to.get_mpz_t(), 1, -1, sizeof value, 0, 0, &value);
}

inline void set(mpz_class& to, std::int64_t value) {
  set_unsigned(to, value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
  if (value < 0) {
    mpz_neg(to.get_mpz_t(), to.get_mpz_t());
  }
}

inline std::uint64_t low_bits(const mpz_class& value) {
  std::uint64_t low = 0;
  for (int limb = 0; limb * GMP_NUMB_BITS < 64; ++limb) {
    low |= static_cast<std::uint64_t>(mpz_getlimbn(value.get_mpz_t(), limb)) << (limb * GMP_NUMB_BITS);
  }
  return low;
}

// Below 2^63 in magnitude, or -2^63 itself: 64 bits whose lowest one is
// the top one.
inline bool fits(const mpz_class& value) {
  const std::size_t bits = mpz_sizeinbase(value.get_mpz_t(), 2);
  return bits < 64 || (bits == 64 && sgn(value) < 0 && mpz_scan1(value.get_mpz_t(), 0) == 63);
}

inline std::int64_t get(const mpz_class& value) {
  const std::uint64_t magnitude = low_bits(value);
  return static_cast<std::int64_t>(sgn(value) < 0 ? 0 - magnitude : magnitude);
}

}  // namespace by_limbs

inline constexpr bool long_has_64_bits = sizeof(long) >= sizeof(std::int64_t);

inline void set_unsigned(mpz_class& to, std::uint64_t value) {
  if constexpr (long_has_64_bits) {
    to = static_cast<unsigned long>(value);
  } else {
    by_limbs::set_unsigned(to, value);
  }
}

inline void set(mpz_class& to, std::int64_t value) {
  if constexpr (long_has_64_bits) {
    to = static_cast<long>(value);
  } else {
    by_limbs::set(to, value);
  }
}

inline mpz_class from(std::int64_t value) {
  mpz_class out;
  set(out, value);
  return out;
}

inline mpz_class from_unsigned(std::uint64_t value) {
  mpz_class out;
  set_unsigned(out, value);
  return out;
}

// The low 64 bits of the magnitude, as mpz_get_ui gives them where long has
// 64 bits.
inline std::uint64_t low_bits(const mpz_class& value) {
  if constexpr (long_has_64_bits) {
    return mpz_get_ui(value.get_mpz_t());
  } else {
    return by_limbs::low_bits(value);
  }
}

// Whether the value lies from -2^63 to 2^63 - 1.
inline bool fits(const mpz_class& value) {
  if constexpr (long_has_64_bits) {
    return mpz_fits_slong_p(value.get_mpz_t()) != 0;
  } else {
    return by_limbs::fits(value);
  }
}

// The value of a number that fits().
inline std::int64_t get(const mpz_class& value) {
  if constexpr (long_has_64_bits) {
    return mpz_get_si(value.get_mpz_t());
  } else {
    return by_limbs::get(value);
  }
}

}  // namespace gmp64
