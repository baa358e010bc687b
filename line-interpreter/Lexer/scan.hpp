// The two byte searches that lexing a line makes: where a word ends, and
// where the value text has a parenthesis or may hold the command word again.
// Each tests eight bytes at once (the log row: 1.2x); the plain searches in
// `plain` say the same byte by byte, and tests hold the two to each other.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace line::scan {

namespace plain {

// The first space, "(" or ")" at or after `from`, or npos.
inline std::size_t find_space_or_paren(std::string_view line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == ' ' || line[i] == '(' || line[i] == ')') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The first "(", ")" or `mark` at or after `from`, or npos.
inline std::size_t find_paren_or(std::string_view text, std::size_t from, char mark) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '(' || text[i] == ')' || text[i] == mark) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace plain

// The high bit of each zero byte, exact up to the first (a borrow may mark
// bytes above it), and of each "(" or ")", which differ only in their
// lowest bit.
constexpr std::uint64_t ones = 0x0101010101010101ULL;
inline std::uint64_t zero_bytes(std::uint64_t x) { return (x - ones) & ~x & 0x8080808080808080ULL; }
inline std::uint64_t parens(std::uint64_t word) { return zero_bytes((word | ones) ^ (0x29 * ones)); }

inline std::uint64_t eight_bytes(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

inline std::size_t find_space_or_paren(std::string_view line, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; from + 8 <= line.size(); from += 8) {
      const std::uint64_t word = eight_bytes(line, from);
      const std::uint64_t found = parens(word) | zero_bytes(word ^ (' ' * ones));
      if (found != 0) {
        return from + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      }
    }
  }
  return plain::find_space_or_paren(line, from);
}

// Stops at the first eight bytes that hold one, then goes byte by byte.
inline std::size_t find_paren_or(std::string_view text, std::size_t from, char mark) {
  const std::uint64_t marks = static_cast<unsigned char>(mark) * ones;
  while (from + 8 <= text.size()) {
    const std::uint64_t word = eight_bytes(text, from);
    if ((parens(word) | zero_bytes(word ^ marks)) != 0) {
      break;
    }
    from += 8;
  }
  return plain::find_paren_or(text, from, mark);
}

}  // namespace line::scan
