#include "whole_number.hpp"

#include <algorithm>
#include <string>

#include "text.hpp"

namespace whole_number {

namespace {

std::string_view right_trim(std::string_view text) {
  // Walk forward so that multi-byte white space is recognised whole.
  std::size_t end = 0;
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < text.size()) {
    if (!text::is_white_space(text::decode_at(text, pos, length))) {
      end = pos + length;
    }
    pos += length;
  }
  return text.substr(0, end);
}

// Digits with single underscores between them; the digits alone, or nothing.
std::optional<std::string> digits_of(std::string_view body) {
  const DigitRun run = digit_run(body, 0);
  if (run.digits == 0 || run.end != body.size()) {
    return std::nullopt;
  }
  return text::remove_chars(body, "_");
}

}  // namespace

std::optional<std::string> read_decimal(std::string_view text) {
  std::string_view body = right_trim(text::left_trim(text));
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  auto digits = digits_of(body);
  if (!digits) {
    return std::nullopt;
  }
  const std::size_t first = std::min(digits->find_first_not_of('0'), digits->size() - 1);
  digits->erase(0, first);
  if (negative && *digits != "0") {
    digits->insert(0, 1, '-');
  }
  return digits;
}

bool is_normal_decimal(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || (digits.front() == '0' && text.size() > 1)) {
    return false;
  }
  return std::all_of(digits.begin(), digits.end(), is_digit);
}

}  // namespace whole_number
