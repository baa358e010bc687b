// What the lexer hands the executor: the token list and the variable table,
// as plain records and tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect.hpp"
#include "large_pages.hpp"
#include "name_map.hpp"
#include "source_text.hpp"

namespace semicolon {

enum class Kind : std::uint8_t { command, string, number, undefined };

// A command token (a keyword) or a value token: a string, a whole number or
// an undefined text, which LOG takes for a variable's name.
struct Token {
  // A command's keyword as the table spells it; a value's text, or a
  // number's digits in normal form.
  std::string_view text;
  // The line of its statement's first character that is not white space,
  // for reports; 0 when none are wanted.
  std::uint32_t line = 0;
  Kind kind = Kind::command;
  Role role = Role::inert;  // a command's keyword's role
  std::uint32_t column = 0;  // of that character, in bytes; 0 with the line
};

// The tokens in order, with what their texts lie in: the source, or the
// texts that the lexer built.
struct TokenList {
  std::shared_ptr<const source_text::Text> source;
  std::string file;  // the path as given; empty for a text that no file holds
  // Large pages: semicolon LOG 1.56x faster (0.125 s to 0.080 s).
  std::vector<Token, LargePageAllocator<Token>> tokens;
  std::deque<std::string> built;  // a deque: its strings stay where they are as it grows
};

// A declared variable: its value slot (always text) and its type tag.
struct Variable {
  std::string value;
  std::string_view tag;  // the keyword table's text, which outlives the table
};

// No variable stands for the bare whole number 123 that the plus-pair rule
// stores: an entry without value slot or tag, so reading or writing it fails.
using Entry = std::optional<Variable>;

// Large pages, here and for the tokens: semicolon declarations 1.76x faster (0.72 s to 0.41 s).
using Variables = NameMap<Entry, LargePageAllocator<std::pair<const std::string, Entry>>>;

struct LexResult {
  TokenList lexems;
  Variables variables;
};

}  // namespace semicolon
