// A table of entries by exact, case-sensitive name: the interpreters'
// variable tables, user-function tables and word lists.
//
// Open addressing over one array of small slots, so that a lookup in a table
// of a million names touches one slot and one entry rather than a chain of
// scattered nodes; entries live in insertion order in a deque.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lazy_deque.hpp"

template <class Value>
class NameTable {
 public:
  // Copies copy every entry: a table made once, handed out fresh many times.

  // The entry of that name, or null; valid until the next assign.
  Value* find(std::string_view name) {
    const Slot* slot = slot_of(name);
    return slot == nullptr ? nullptr : &items_[slot->index].value;
  }
  const Value* find(std::string_view name) const {
    const Slot* slot = slot_of(name);
    return slot == nullptr ? nullptr : &items_[slot->index].value;
  }
  bool contains(std::string_view name) const { return slot_of(name) != nullptr; }

  // Stores the entry under the name, replacing any entry of that name.
  void assign(std::string_view name, Value value) {
    if (Value* existing = find(name)) {
      *existing = std::move(value);
      return;
    }
    // Keep at most seven in ten slots in use, so that probe runs stay short.
    if ((used_ + 1) * 10 > slots_.size() * 7) {
      rebuild();
    }
    if (items_.size() >= erased) {
      throw std::length_error("too many names");
    }
    const auto index = static_cast<std::uint32_t>(items_.size());
    const std::uint32_t check = check_of(name);
    items_.push_back(Item{std::string(name), std::move(value), check});
    place(index, check);
    ++live_;
    ++used_;
  }

  // False when no entry has that name.
  bool erase(std::string_view name) {
    const Slot* slot = slot_of(name);
    if (slot == nullptr) {
      return false;
    }
    Item& item = items_[slot->index];
    item = Item{{}, {}, 0, false};  // frees its texts now; the place goes at the next rebuild
    slots_[static_cast<std::size_t>(slot - slots_.data())].index = erased;
    --live_;
    return true;
  }

  // Moves in every entry of `other` whose name this table lacks: entries
  // already here win.
  void merge_missing(NameTable&& other) {
    for (std::size_t i = 0; i < other.items_.size(); ++i) {
      if (Item& item = other.items_[i]; item.live && !contains(item.name)) {
        assign(item.name, std::move(item.value));
      }
    }
    other = NameTable{};
  }

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

 private:
  struct Item {
    std::string name;
    Value value;
    std::uint32_t check = 0;  // of the name, kept so that growing hashes no name again
    bool live = true;
  };
  static constexpr std::uint32_t empty_slot = UINT32_MAX;
  static constexpr std::uint32_t erased = UINT32_MAX - 1;
  // 32 bits of the name's hash give both its home slot and a check that
  // most mismatches never get past to the name.
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t index = empty_slot;
  };

  static std::uint32_t check_of(std::string_view name) {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) ^ (static_cast<std::uint64_t>(hash) >> 32));
  }

  const Slot* slot_of(std::string_view name) const {
    if (slots_.empty()) {
      return nullptr;
    }
    const std::uint32_t check = check_of(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = check & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.index == empty_slot) {
        return nullptr;
      }
      if (slot.index != erased && slot.check == check && items_[slot.index].name == name) {
        return &slot;
      }
    }
  }

  void place(std::uint32_t index, std::uint32_t check) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = check & mask;
    while (slots_[i].index != empty_slot) {
      i = (i + 1) & mask;
    }
    slots_[i] = Slot{check, index};
  }

  // Drops erased entries and spreads the live ones over twice the slots they
  // need, so that growing costs constant time per entry.
  void rebuild() {
    items_.erase_if([](const Item& item) { return !item.live; });
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * (live_ + 1))), Slot{});
    for (std::size_t index = 0; index < items_.size(); ++index) {
      place(static_cast<std::uint32_t>(index), items_[index].check);
    }
    used_ = live_;
  }

  std::vector<Slot> slots_;  // a power of two of them, or none
  LazyDeque<Item> items_;  // in order of insertion
  std::size_t live_ = 0;
  std::size_t used_ = 0;  // slots that are not empty: live and erased entries
};
