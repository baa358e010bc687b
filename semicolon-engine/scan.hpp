// Finding the bytes that cut a script, many at a time: the lexer learns the
// ";", space and double-quote bytes of each 64-byte block of the script as
// bit masks, once, in a few instructions, and looks at a short statement
// through the window of 64 bytes at its start, made from the masks of the
// two blocks under it; it never searches the statement once for each byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace semicolon::scan {

constexpr std::size_t window_size = 64;

// Bit i is set when byte i is the one looked for.
struct Masks {
  std::uint64_t semicolons = 0;
  std::uint64_t spaces = 0;
  std::uint64_t quotes = 0;
};

// The 64 bytes from `at` on; bits past the end of the text are 0.
struct Window {
  const char* at = nullptr;
  bool whole = false;  // all 64 bytes lie in the text
  Masks masks;
};

// The bits below bit `count` (below 64).
constexpr std::uint64_t below(std::size_t count) { return (std::uint64_t{1} << count) - 1; }

#if defined(__SSE2__)
inline std::uint64_t mask_of(__m128i chunk, char byte, int shift) {
  const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte)));
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(bits)) << shift;
}

inline Masks masks_at(const char* at) {
  Masks masks;
  for (int i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    masks.semicolons |= mask_of(chunk, ';', 16 * i);
    masks.spaces |= mask_of(chunk, ' ', 16 * i);
    masks.quotes |= mask_of(chunk, '"', 16 * i);
  }
  return masks;
}

inline std::uint64_t matches_at(const char* at, char byte) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits |= mask_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i)), byte, 16 * i);
  }
  return bits;
}
#else
inline std::uint64_t matches_at(const char* at, char byte) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < window_size; ++i) {
    bits |= static_cast<std::uint64_t>(at[i] == byte) << i;
  }
  return bits;
}

inline Masks masks_at(const char* at) { return {matches_at(at, ';'), matches_at(at, ' '), matches_at(at, '"')}; }
#endif

// The masks of a text's blocks, made as the lexer reaches them, front to
// back.
class Blocks {
 public:
  explicit Blocks(std::string_view text) : text_(text) {}

  // The window at `at`, a place in the text.
  Window window(const char* at) {
    const auto offset = static_cast<std::size_t>(at - text_.data());
    const std::size_t index = offset / window_size;
    const unsigned shift = offset % window_size;
    if (index != first_index_) {
      first_ = first_index_ != SIZE_MAX && index == first_index_ + 1 ? second_ : block(index);
      first_index_ = index;
      second_ = block(index + 1);
    }
    Window window{at, text_.size() - offset >= window_size, first_};
    if (shift != 0) {
      window.masks.semicolons = (first_.semicolons >> shift) | (second_.semicolons << (window_size - shift));
      window.masks.spaces = (first_.spaces >> shift) | (second_.spaces << (window_size - shift));
      window.masks.quotes = (first_.quotes >> shift) | (second_.quotes << (window_size - shift));
    }
    return window;
  }

 private:
  Masks block(std::size_t index) const {
    const std::size_t offset = index * window_size;
    if (offset + window_size <= text_.size()) {
      return masks_at(text_.data() + offset);
    }
    if (offset >= text_.size()) {
      return {};
    }
    // The last bytes, followed by zero bytes, which are none of those looked for.
    char padded[window_size] = {};
    std::memcpy(padded, text_.data() + offset, text_.size() - offset);
    return masks_at(padded);
  }

  std::string_view text_;
  std::size_t first_index_ = SIZE_MAX;
  Masks first_;
  Masks second_;
};

// Whether `word` (not empty) occurs in bytes [from, end) of the window.
inline bool occurs(const Window& window, std::size_t from, std::size_t end, std::string_view word) {
  if (from + word.size() > end) {
    return false;
  }
  if (!window.whole) {
    return std::string_view(window.at + from, end - from).find(word) != std::string_view::npos;
  }
  std::uint64_t starts = matches_at(window.at, word.front()) & below(end - word.size() + 1) & ~below(from);
  for (; starts != 0; starts &= starts - 1) {
    if (std::string_view(window.at + std::countr_zero(starts), word.size()) == word) {
      return true;
    }
  }
  return false;
}

}  // namespace semicolon::scan
