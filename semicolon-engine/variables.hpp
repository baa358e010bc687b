// The variable table that the lexer fills and the executor changes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace semicolon {

// A declared variable: its value slot (always text) and its type tag.
struct Variable {
  std::string value;
  std::string_view tag;
};

// No variable stands for the bare whole number 123 that the plus-pair rule
// stores: an entry without value slot or tag, so reading or writing it fails.
using Entry = std::optional<Variable>;

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using Variables = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

}  // namespace semicolon
