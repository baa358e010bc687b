// Where a document declares its variables and functions and names its
// includes, read from its statements as the lexers cut them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document.hpp"

namespace lsp {

struct Symbol {
  enum class Kind { function, variable, include };
  Kind kind;
  std::string name;        // a path for an include
  std::size_t offset;      // of the name in the text, in bytes
  std::size_t end_offset;  // of the whole statement (a function: its body)
  std::string type_word;   // a variable's declaration word
  std::string value;       // the word its declaration gives, as written
};

std::vector<Symbol> outline(Language language, std::string_view text);

// Every place where `name` stands as a whole word, by byte offset.
std::vector<std::size_t> occurrences(std::string_view text, std::string_view name);

// The word around a byte offset (letters, digits, underscores and the
// points and hyphens of a library's command), or nothing.
std::string_view word_at(std::string_view text, std::size_t offset);

}  // namespace lsp
