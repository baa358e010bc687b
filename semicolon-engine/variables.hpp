// The variable table that the lexer fills and the executor changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "name_table.hpp"

namespace semicolon {

// A declared variable: its value slot (always text) and its type tag.
struct Variable {
  std::string value;
  std::string_view tag;
};

// No variable stands for the bare whole number 123 that the plus-pair rule
// stores: an entry without value slot or tag, so reading or writing it fails.
using Entry = std::optional<Variable>;

using Variables = NameTable<Entry>;

}  // namespace semicolon
