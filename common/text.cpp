#include "text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace text {

namespace {

// Beyond ASCII, decoding and categories are the Unicode library's.
utf8proc_ssize_t iterate(std::string_view text, std::size_t pos, utf8proc_int32_t& cp) {
  const auto* start = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
  return utf8proc_iterate(start, static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
}

utf8proc_category_t category_of(char32_t c) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c));
}

}  // namespace

char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    length = 1;
    return byte;
  }
  utf8proc_int32_t cp = 0;
  const utf8proc_ssize_t n = iterate(text, pos, cp);
  if (n <= 0) {  // unreachable for validated text; step over one byte to stay finite
    length = 1;
    return 0xFFFD;
  }
  length = static_cast<std::size_t>(n);
  return static_cast<char32_t>(cp);
}

bool is_white_space(char32_t c) {
  if (is_ascii_white_space(c) || c == 0x85) {
    return true;
  }
  if (c < 0x80) {
    return false;
  }
  const auto category = category_of(c);
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

namespace {

// Of the ASCII characters, all but letters, digits and the underscore.
constexpr std::array<bool, 0x80> ascii_non_word = [] {
  std::array<bool, 0x80> set{};
  for (char32_t c = 0; c < 0x80; ++c) {
    set[c] = !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_');
  }
  return set;
}();

}  // namespace

bool is_non_word_char(char32_t c) {
  if (c < 0x80) {
    return ascii_non_word[c];
  }
  switch (category_of(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return false;
    default:
      return true;
  }
}

bool has_non_word_char(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {  // most texts are ASCII: no decoding
      length = 1;
      if (ascii_non_word[byte]) {
        return true;
      }
      continue;
    }
    if (is_non_word_char(decode_at(text, pos, length))) {
      return true;
    }
  }
  return false;
}

std::string_view left_trim_white_space(std::string_view text) {
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < text.size() && is_white_space(decode_at(text, pos, length))) {
    pos += length;
  }
  return text.substr(pos);
}

void split_at_into(std::vector<std::string_view>& pieces, std::string_view text, char separator, std::size_t limit) {
  pieces.clear();
  std::size_t start = 0;
  while (pieces.size() < limit) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, found - start));
    start = found + 1;
  }
}

std::vector<std::string_view> split_at(std::string_view text, char separator, std::size_t limit) {
  std::vector<std::string_view> pieces;
  pieces.reserve(std::min<std::size_t>(limit, 8));  // one allocation for the usual few words
  split_at_into(pieces, text, separator, limit);
  return pieces;
}

std::vector<std::string_view> split_spaces(std::string_view text, std::size_t limit) {
  return split_at(text, ' ', limit);
}

void split_spaces_into(std::vector<std::string_view>& pieces, std::string_view text, std::size_t limit) {
  split_at_into(pieces, text, ' ', limit);
}

std::size_t find(std::string_view text, std::string_view word, std::size_t from) {
  constexpr std::size_t short_word = 32;  // plain search stays linear for words this short
  if (word.size() <= short_word || from > text.size()) {
    return text.find(word, from);
  }
  // glibc's memmem is linear in the worst case and needs no table as long as
  // the word, which may be most of a huge file.
  const void* found = ::memmem(text.data() + from, text.size() - from, word.data(), word.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

namespace {

// Start offsets of the non-overlapping occurrences of a non-empty word.
template <class Visit>
void for_each_occurrence(std::string_view text, std::string_view word, Visit visit) {
  for (std::size_t pos = find(text, word); pos != std::string_view::npos; pos = find(text, word, pos + word.size())) {
    visit(pos);
  }
}

void surround_every_char(std::string& out, std::string_view text, std::string_view filler) {
  out.reserve(out.size() + text.size() + (text.size() + 1) * filler.size());
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    decode_at(text, pos, length);
    out += filler;
    out += text.substr(pos, length);
  }
  out += filler;
}

}  // namespace

void replace_all_into(std::string& out, std::string_view text, std::string_view word, std::string_view replacement) {
  if (word.empty()) {
    if (replacement.empty()) {
      out += text;
    } else {
      surround_every_char(out, text, replacement);
    }
    return;
  }
  std::size_t copied = 0;
  for_each_occurrence(text, word, [&](std::size_t pos) {
    out.append(text.substr(copied, pos - copied));
    out.append(replacement);
    copied = pos + word.size();
  });
  out.append(text.substr(copied));
}

std::string replace_all(std::string_view text, std::string_view word, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  replace_all_into(out, text, word, replacement);
  return out;
}

namespace {

std::string remove_char(std::string_view text, char removed) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0;;) {
    const std::size_t found = text.find(removed, pos);
    out.append(text.substr(pos, found == std::string_view::npos ? std::string_view::npos : found - pos));
    if (found == std::string_view::npos) {
      return out;
    }
    pos = found + 1;
  }
}

}  // namespace

std::string remove_chars(std::string_view text, std::string_view chars) {
  if (chars.size() == 1) {
    return remove_char(text, chars.front());
  }
  std::array<bool, 256> removed{};
  for (const char c : chars) {
    removed[static_cast<unsigned char>(c)] = true;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t run_start = 0;  // runs of kept bytes are copied whole
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (removed[static_cast<unsigned char>(text[i])]) {
      out.append(text.substr(run_start, i - run_start));
      run_start = i + 1;
    }
  }
  out.append(text.substr(run_start));
  return out;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      // Skip whole words of ASCII at once: most text is ASCII.
      while (pos + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + pos, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) {
          break;
        }
        pos += 8;
      }
      continue;
    }
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = iterate(text, pos, cp);
    if (n <= 0) {
      return false;
    }
    pos += static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<std::size_t> line_starts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1)) {
    starts.push_back(end + 1);
  }
  return starts;
}

}  // namespace text
