// The variable table that the lexer fills and the executor changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace semicolon {

// A declared variable: its value slot (always text) and its type tag.
struct Variable {
  std::string value;
  std::string_view tag;
};

// No variable stands for the bare whole number 123 that the plus-pair rule
// stores: an entry without value slot or tag, so reading or writing it fails.
using Entry = std::optional<Variable>;

// Entries by exact name. Open addressing over one array of small slots, so
// that a lookup in a table of a million names touches one slot and one entry
// rather than a chain of scattered nodes.
class Variables {
 public:
  // The entry of that name, or null; valid until the next assign.
  Entry* find(std::string_view name);
  const Entry* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Stores the entry under the name, replacing any entry of that name.
  void assign(std::string_view name, Entry entry);

  // False when no entry has that name.
  bool erase(std::string_view name);

  std::size_t size() const { return live_; }

 private:
  struct Item {
    std::string name;
    Entry entry;
    bool live = true;
  };
  static constexpr std::uint32_t empty = UINT32_MAX;
  static constexpr std::uint32_t erased = UINT32_MAX - 1;
  struct Slot {
    std::uint32_t check = 0;  // high half of the name's hash: most mismatches never reach the name
    std::uint32_t index = empty;
  };

  // The slot that holds the name, or null.
  const Slot* slot_of(std::string_view name) const;
  void place(std::uint32_t index, std::size_t hash);
  void rebuild();

  std::vector<Slot> slots_;  // a power of two of them, or none
  std::deque<Item> items_;   // in order of insertion; grows without moving them
  std::size_t live_ = 0;
  std::size_t used_ = 0;  // slots that are not empty: live and erased entries
};

}  // namespace semicolon
