// How numbers print: whole numbers as their digits, fractions as the
// shortest text that reads back to the same double, always with a point
// or an exponent.
#pragma once

#include <gmpxx.h>

#include <string>

namespace number_text {

// Inline, like whole_number::read, so that GMP is linked only by the
// programs that print such numbers (line-interpreter), not by every user of
// this library.
inline std::string format_whole(const mpz_class& value) { return value.get_str(10); }
std::string format_fraction(double value);

// The same text from digits found with printf and strtod, for standard
// libraries without a floating-point std::to_chars (the web build's); built
// everywhere so that the fuzz target can check that both agree.
std::string format_fraction_portable(double value);

}  // namespace number_text
