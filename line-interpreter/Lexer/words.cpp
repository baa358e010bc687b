#include "words.hpp"

#include <array>

#include "text.hpp"

namespace line {

namespace {

constexpr std::array<std::string_view, builtin_count> builtin_texts = {
    "string", "integer", "float", "_include", "log", "input", "delete", "func", "}", "", "end", "use"};

}  // namespace

WordId builtin_command(std::string_view text) {
  // The first characters of the nine words differ, so one compare decides.
  WordId candidate = empty_word;
  switch (text.empty() ? '\0' : text.front()) {
    case '\0': candidate = empty_word; break;
    case '_': candidate = include_word; break;
    case 'l': candidate = log_word; break;
    case 'i': candidate = input_word; break;
    case 'd': candidate = delete_word; break;
    case 'f': candidate = func_word; break;
    case '}': candidate = close_word; break;
    case 'e': candidate = end_word; break;
    case 'u': candidate = use_word; break;
    default: return no_word;
  }
  return text::same_short(builtin_texts[candidate], text) ? candidate : no_word;
}

Words::Words() {
  for (const std::string_view text : builtin_texts) {
    numbers_.emplace(text, static_cast<WordId>(texts_.size()));
    texts_.push_back(text);
  }
}

WordId Words::intern(std::string_view word) {
  if (const auto known = numbers_.find(word); known != numbers_.end()) {
    return known->second;
  }
  const auto number = static_cast<WordId>(texts_.size());
  texts_.push_back(stored_.emplace_back(word));
  numbers_.emplace(word, number);
  return number;
}

std::optional<WordId> Words::find(std::string_view word) const {
  if (const auto known = numbers_.find(word); known != numbers_.end()) {
    return known->second;
  }
  return std::nullopt;
}

}  // namespace line
