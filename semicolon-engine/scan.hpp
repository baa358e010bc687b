// Finding the bytes that cut a script, many at a time: the lexer looks at a
// short statement through one window of 64 bytes, whose ";", space and
// double-quote bytes it learns as bit masks in a few instructions, instead
// of searching the statement once for each of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace semicolon::scan {

constexpr std::size_t window_size = 64;

// Bit i is set when byte i of the window is the one looked for.
struct Window {
  const char* at = nullptr;
  std::uint64_t semicolons = 0;
  std::uint64_t spaces = 0;
  std::uint64_t quotes = 0;
};

// The bits below bit `count` (below 64).
constexpr std::uint64_t below(std::size_t count) { return (std::uint64_t{1} << count) - 1; }

#if defined(__SSE2__)
constexpr bool available = true;

inline std::uint64_t mask_of(__m128i chunk, char byte, int shift) {
  const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte)));
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(bits)) << shift;
}

// The 64 bytes at `at` must all be readable.
inline Window window_at(const char* at) {
  Window window;
  window.at = at;
  for (int i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    window.semicolons |= mask_of(chunk, ';', 16 * i);
    window.spaces |= mask_of(chunk, ' ', 16 * i);
    window.quotes |= mask_of(chunk, '"', 16 * i);
  }
  return window;
}

inline std::uint64_t matches(const Window& window, char byte) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits |= mask_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window.at + 16 * i)), byte, 16 * i);
  }
  return bits;
}
#else
// Elsewhere every statement takes the searches one by one.
constexpr bool available = false;
inline Window window_at(const char* at) { return Window{at}; }
inline std::uint64_t matches(const Window&, char) { return 0; }
#endif

// Whether `word` (not empty) occurs in bytes [from, end) of the window.
inline bool occurs(const Window& window, std::size_t from, std::size_t end, std::string_view word) {
  if (from + word.size() > end) {
    return false;
  }
  std::uint64_t starts = matches(window, word.front()) & below(end - word.size() + 1) & ~below(from);
  for (; starts != 0; starts &= starts - 1) {
    if (std::string_view(window.at + std::countr_zero(starts), word.size()) == word) {
      return true;
    }
  }
  return false;
}

}  // namespace semicolon::scan
