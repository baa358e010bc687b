#include "variables.hpp"

#include <bit>
#include <functional>
#include <stdexcept>
#include <utility>

namespace semicolon {

namespace {

std::size_t hash_of(std::string_view name) { return std::hash<std::string_view>{}(name); }

std::uint32_t check_of(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }

}  // namespace

const Variables::Slot* Variables::slot_of(std::string_view name) const {
  if (slots_.empty()) {
    return nullptr;
  }
  const std::size_t hash = hash_of(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index == empty) {
      return nullptr;
    }
    if (slot.index != erased && slot.check == check_of(hash) && items_[slot.index].name == name) {
      return &slot;
    }
  }
}

Entry* Variables::find(std::string_view name) {
  const Slot* slot = slot_of(name);
  return slot == nullptr ? nullptr : &items_[slot->index].entry;
}

const Entry* Variables::find(std::string_view name) const {
  const Slot* slot = slot_of(name);
  return slot == nullptr ? nullptr : &items_[slot->index].entry;
}

void Variables::assign(std::string_view name, Entry entry) {
  if (Entry* existing = find(name)) {
    *existing = std::move(entry);
    return;
  }
  // Keep at most seven in ten slots in use, so that probe runs stay short.
  if ((used_ + 1) * 10 > slots_.size() * 7) {
    rebuild();
  }
  if (items_.size() >= erased) {
    throw std::length_error("too many variables");
  }
  const auto index = static_cast<std::uint32_t>(items_.size());
  items_.push_back(Item{std::string(name), std::move(entry)});
  place(index, hash_of(name));
  ++live_;
  ++used_;
}

bool Variables::erase(std::string_view name) {
  const Slot* slot = slot_of(name);
  if (slot == nullptr) {
    return false;
  }
  Item& item = items_[slot->index];
  item = Item{{}, {}, false};  // frees its texts now; the place goes at the next rebuild
  slots_[static_cast<std::size_t>(slot - slots_.data())].index = erased;
  --live_;
  return true;
}

void Variables::place(std::uint32_t index, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].index != empty) {
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{check_of(hash), index};
}

// Drops erased entries and spreads the live ones over twice the slots they
// need, so that growing costs constant time per entry.
void Variables::rebuild() {
  std::erase_if(items_, [](const Item& item) { return !item.live; });
  slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * (live_ + 1))), Slot{});
  for (std::size_t index = 0; index < items_.size(); ++index) {
    place(static_cast<std::uint32_t>(index), hash_of(items_[index].name));
  }
  used_ = live_;
}

}  // namespace semicolon
