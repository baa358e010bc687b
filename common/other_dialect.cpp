#include "other_dialect.hpp"

#include <algorithm>
#include <array>

#include "text.hpp"

namespace other_dialect {

namespace {

constexpr std::array<std::string_view, 6> semicolon_keywords = {"LOG", "END", "CLOSE", "FUNC", "INPUT", "DELETE"};
constexpr std::array<std::string_view, 7> line_commands = {"log", "input", "delete", "_include", "use", "func", "end"};

bool is_one_of(std::string_view word, auto words) { return std::find(words.begin(), words.end(), word) != words.end(); }

}  // namespace

bool looks_semicolon(std::string_view line, std::string_view command_word) {
  const std::size_t last = line.find_last_not_of(" \t\r");
  return is_one_of(command_word, semicolon_keywords) || (last != std::string_view::npos && line[last] == ';');
}

bool looks_line(std::string_view command_word) {
  const std::string_view word = text::left_trim(command_word);
  return is_one_of(word.substr(0, word.find('(')), line_commands);
}

}  // namespace other_dialect
