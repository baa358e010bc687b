// The variable table of both dialects: entries by exact, case-sensitive
// name, each a small payload of the caller's choosing and a mark byte.
// Hand-made for the declarations rows of bench/report.py: the library's name
// map takes 2.2x as long on each (semicolon: 0.345 s to 0.160 s, 331 to 123 MiB).
// Entries stay in insertion order, each with a view of its name (whose
// bytes must outlive the table), under 32-bit slots on large pages.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "big_array.hpp"

template <class Payload>
class NameTable {
 public:
  using Number = std::uint32_t;
  static constexpr Number absent = UINT32_MAX;
  // The mark of an erased entry; callers use the others as they like.
  static constexpr std::uint8_t gone = 0xFF;

  // A name hashed once, so that a caller can ask for its slot early
  // (prefetch) and look it up later.
  struct Name {
    std::string_view text;
    std::uint32_t hash;
  };

  static std::uint32_t hash_of(std::string_view name) {
    const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }
  // Hashes the name and starts to bring its home slot in from memory.
  Name prefetch(std::string_view name) const {
    const std::uint32_t hash = hash_of(name);
    if (slots_.size() != 0) {
      __builtin_prefetch(&slots_[home_of(hash)]);
    }
    return {name, hash};
  }

  // The number of the live entry of that name, or absent. Numbers change
  // only when an entry is added after one was erased.
  Number find(const Name& name) const { return probe(name).entry; }
  Number find(std::string_view name) const { return find(Name{name, hash_of(name)}); }

  // The number of the entry of that name, and true when it is new: a new
  // one gets the payload and the mark, an old one keeps its own.
  std::pair<Number, bool> insert(const Name& name, const Payload& payload, std::uint8_t mark) {
    Probe found = probe(name);
    if (found.entry != absent) {
      return {found.entry, false};
    }
    // Keep at most seven in ten slots in use, so that probe runs stay short.
    if ((used_ + 1) * 10 > slots_.size() * 7) {
      grow();
      found = probe(name);
    }
    // Slot words hold numbers below 2^31 in 32 bits.
    if (entries_.size() >= std::size_t{1} << 31) {
      throw std::length_error("too many names");
    }
    const auto number = static_cast<Number>(entries_.size());
    entries_.push_back(Entry{name.text.data(), static_cast<std::uint32_t>(name.text.size()), name.hash, payload});
    marks_.push_back(mark);
    slots_[found.slot] = slot_word(number, name.hash);
    ++live_;
    ++used_;
    return {number, true};
  }

  // False when no entry has that name; the caller first gives back what
  // the payload held.
  bool erase(std::string_view name) {
    const Probe found = probe(Name{name, hash_of(name)});
    if (found.entry == absent) {
      return false;
    }
    marks_[found.entry] = gone;
    slots_[found.slot] = erased;
    --live_;
    return true;
  }

  Payload& payload(Number entry) { return entries_[entry].payload; }
  const Payload& payload(Number entry) const { return entries_[entry].payload; }
  std::uint8_t& mark(Number entry) { return marks_[entry]; }
  std::uint8_t mark(Number entry) const { return marks_[entry]; }
  Name name(Number entry) const {
    const Entry& e = entries_[entry];
    return {{e.name, e.name_size}, e.hash};
  }

  // Calls visit(number) for each live entry in insertion order.
  template <class Visit>
  void for_each(Visit visit) const {
    for (Number number = 0; number < entries_.size(); ++number) {
      if (marks_[number] != gone) {
        visit(number);
      }
    }
  }

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

 private:
  struct Entry {
    const char* name;
    std::uint32_t name_size;
    std::uint32_t hash;
    Payload payload;
  };
  // What a lookup found: the entry's number and its slot, or absent and
  // the empty slot where the name would go.
  struct Probe {
    Number entry;
    std::size_t slot;
  };
  // Slot words that hold no entry; an entry's number never fills the bits
  // below the check, since at most seven in ten slots are used.
  static constexpr std::uint32_t empty_slot = UINT32_MAX;
  static constexpr std::uint32_t erased = UINT32_MAX - 1;

  Probe probe(const Name& name) const {
    if (slots_.size() == 0) {
      return {absent, 0};
    }
    const std::size_t mask = slots_.size() - 1;
    const auto number_mask = static_cast<std::uint32_t>(mask);
    const std::uint32_t check = slot_word(0, name.hash);
    for (std::size_t i = name.hash & mask;; i = (i + 1) & mask) {
      const std::uint32_t word = slots_[i];
      if (word == empty_slot) {
        return {absent, i};
      }
      if (word == erased || (word & ~number_mask) != check) {
        continue;
      }
      const Number number = word & number_mask;
      const Entry& entry = entries_[number];
      if (entry.hash == name.hash && entry.name_size == name.text.size() &&
          (name.text.empty() || std::memcmp(entry.name, name.text.data(), name.text.size()) == 0)) {
        return {number, i};
      }
    }
  }

  // The entry's number below the hash bits above those that pick the home slot.
  std::uint32_t slot_word(Number entry, std::uint32_t hash) const {
    if (slot_bits_ >= 32) {
      return entry;
    }
    return entry | ((hash >> slot_bits_) << slot_bits_);
  }
  std::size_t home_of(std::uint32_t hash) const { return hash & (slots_.size() - 1); }

  void place(Number entry, std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home_of(hash);
    while (slots_[i] != empty_slot) {
      i = (i + 1) & mask;
    }
    slots_[i] = slot_word(entry, hash);
  }

  // Erased entries leave the list, the others close up in their order.
  void drop_gone() {
    std::size_t kept = 0;
    for (std::size_t number = 0; number < entries_.size(); ++number) {
      if (marks_[number] != gone) {
        entries_[kept] = entries_[number];
        marks_[kept] = marks_[number];
        ++kept;
      }
    }
    entries_.shrink(kept);
    marks_.shrink(kept);
  }

  // Spreads the live entries over twice the slots they need, so that growing
  // costs constant time per entry. Entry numbers stay below seven tenths of
  // the slots, which leaves their top bits to the hash.
  void grow() {
    if (live_ != entries_.size()) {
      drop_gone();
    }
    const std::size_t count = std::bit_ceil(std::max<std::size_t>(16, 2 * (live_ + 1)));
    slots_ = big_array::BigArray<std::uint32_t>::zeroed(count);
    std::fill_n(slots_.data(), count, empty_slot);
    slot_bits_ = static_cast<unsigned>(std::countr_zero(count));
    // Slots are written far apart: ask for each a few entries ahead.
    constexpr std::size_t ahead = 16;
    const auto entries = static_cast<Number>(entries_.size());
    for (Number number = 0; number < entries; ++number) {
      if (number + ahead < entries) {
        __builtin_prefetch(&slots_[home_of(entries_[number + ahead].hash)], 1);
      }
      place(number, entries_[number].hash);
    }
    used_ = live_;
  }

  big_array::BigArray<Entry> entries_;        // in order of insertion, gone ones included until growing
  big_array::BigArray<std::uint8_t> marks_;   // each entry's mark
  big_array::BigArray<std::uint32_t> slots_;  // slot words; a power of two of them, or none
  unsigned slot_bits_ = 0;                    // log2 of their count: the bits of an entry's number
  std::size_t live_ = 0;
  std::size_t used_ = 0;  // slots that are not empty: live and erased entries
};
