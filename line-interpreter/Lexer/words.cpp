#include "words.hpp"

#include <array>

namespace line {

namespace {

constexpr std::array<std::string_view, builtin_count> builtin_texts = {
    "string", "integer", "float", "_include", "log", "input", "delete", "func", "}", "", "end", "use"};

}  // namespace

std::optional<WordId> builtin_command(std::string_view text) {
  if (text.size() > 8) {
    return std::nullopt;  // longer than "_include", the longest
  }
  for (WordId word = include_word; word < builtin_count; ++word) {
    if (builtin_texts[word] == text) {
      return word;
    }
  }
  return std::nullopt;
}

Words::Words() {
  for (const std::string_view text : builtin_texts) {
    numbers_.assign(text, static_cast<WordId>(texts_.size()));
    texts_.push_back(text);
  }
}

WordId Words::intern(std::string_view word) {
  if (const WordId* known = numbers_.find(word)) {
    return *known;
  }
  const auto number = static_cast<WordId>(texts_.size());
  texts_.push_back(stored_.emplace_back(word));
  numbers_.assign(word, number);
  return number;
}

std::optional<WordId> Words::find(std::string_view word) const {
  if (const WordId* known = numbers_.find(word)) {
    return *known;
  }
  return std::nullopt;
}

}  // namespace line
