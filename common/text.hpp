// Character-level text helpers shared by every interpreter.
// All texts are UTF-8 that was validated when it entered the program,
// so these helpers may decode without re-checking.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Decodes the character starting at `pos`; `length` receives its byte count.
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& length);

// The white space that left-trim removes: of ASCII, tab to carriage return,
// the four information separators and the space; beyond it, next line and
// Unicode's space, line and paragraph separators.
constexpr bool is_ascii_white_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
}
bool is_white_space(char32_t c);

// Neither a letter nor a digit of any script, nor the underscore.
bool is_non_word_char(char32_t c);
bool has_non_word_char(std::string_view text);

// ASCII white space is told apart inline, since the lexers trim every line
// and every value (semicolon declarations row); the rest is
// left_trim_white_space's.
std::string_view left_trim_white_space(std::string_view text);
inline std::string_view left_trim(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_ascii_white_space(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  const bool beyond_ascii = i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80;
  return beyond_ascii ? left_trim_white_space(text.substr(i)) : text.substr(i);
}

// Whether two short texts are equal, compared byte by byte: the lexers
// compare a few-byte word on every line, and a call of the library's
// compare for each costs more than the compare.
inline bool same_short(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Pieces between the separators, empty pieces included: n separators give
// n + 1 pieces, but never more than `limit`.
std::vector<std::string_view> split_at(std::string_view text, char separator,
                                       std::size_t limit = static_cast<std::size_t>(-1));

// Pieces between single spaces, empty pieces included; at most `limit` of them,
// so callers that need only the first few words never cut a huge text whole.
std::vector<std::string_view> split_spaces(std::string_view text, std::size_t limit = static_cast<std::size_t>(-1));
// The same two, into `pieces` (emptied first), for callers that reuse one
// vector from line to line.
void split_at_into(std::vector<std::string_view>& pieces, std::string_view text, char separator,
                   std::size_t limit = static_cast<std::size_t>(-1));
void split_spaces_into(std::vector<std::string_view>& pieces, std::string_view text,
                       std::size_t limit = static_cast<std::size_t>(-1));

// The first occurrence of `word` at or after `from`, or npos; linear in the
// text and the word even for long words.
std::size_t find(std::string_view text, std::string_view word, std::size_t from = 0);

// Every occurrence of `word`, from the left without overlap, becomes
// `replacement`. An empty word puts the replacement before every character
// and once after the last. Linear in the text and the word.
std::string replace_all(std::string_view text, std::string_view word, std::string_view replacement);
// The same, appended to `out`, for callers that reuse one buffer.
void replace_all_into(std::string& out, std::string_view text, std::string_view word, std::string_view replacement);

// Removes every occurrence of each of the given bytes (all ASCII).
std::string remove_chars(std::string_view text, std::string_view chars);

bool is_valid_utf8(std::string_view text);

// Where each line of the text begins: 0, and one past each line feed.
std::vector<std::size_t> line_starts(std::string_view text);

}  // namespace text
