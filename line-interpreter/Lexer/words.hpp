// The command words of one program, each stored once and known by its
// number, so that a statement holds a number instead of a text and the
// executor picks a built-in's handler without comparing texts.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "name_map.hpp"

namespace line {

using WordId = std::uint32_t;

// The words every program has, by their fixed numbers: first the kind words
// of declaration statements, then the built-in command words.
enum Builtin : WordId {
  string_kind,
  integer_kind,
  float_kind,
  include_word,
  log_word,
  input_word,
  delete_word,
  func_word,
  close_word,  // "}"
  empty_word,  // a line indented with a space
  end_word,
  use_word,
  builtin_count
};

constexpr bool is_kind(WordId word) { return word <= float_kind; }

// No word: what a lookup gives for a text that names none.
inline constexpr WordId no_word = ~WordId{0};

// The built-in command word that `text` is, or no_word, without hashing it.
WordId builtin_command(std::string_view text);

class Words {
 public:
  Words();

  // The number of the word, storing it when it is new.
  WordId intern(std::string_view word);
  std::optional<WordId> find(std::string_view word) const;
  std::string_view text(WordId word) const { return texts_[word]; }

 private:
  std::deque<std::string> stored_;  // words that are not static texts
  std::vector<std::string_view> texts_;
  NameMap<WordId> numbers_;
};

}  // namespace line
