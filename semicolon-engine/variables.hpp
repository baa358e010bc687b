// The variable table that the lexer fills and the executor changes.
//
// A script of a million declarations makes a million entries, so an entry is
// a small record: where its name and value lie (in the script's text, or in
// the table's own store when they were built or copied), its type tag and
// its state. The records stay in one array in the order made, and a name
// keeps its record for good: the lexer can hand the executor record numbers
// in place of names. Lookups go through an array of slots that keep 32 bits
// of each name's hash, so that the array grows without hashing a name again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "big_array.hpp"
#include "source_text.hpp"

namespace semicolon {

// A declared variable: its value slot (always text) and its type tag.
struct Variable {
  std::string_view value;
  std::string_view tag;
};

// No variable stands for the bare whole number 123 that the plus-pair rule
// stores: an entry without value slot or tag, so reading or writing it fails.
using Entry = std::optional<Variable>;

class Variables {
 public:
  using Index = std::uint32_t;
  static constexpr Index none = UINT32_MAX;

  Variables() = default;
  // Texts that lie inside `source` are kept as places in it, not copied.
  explicit Variables(std::shared_ptr<const source_text::Text> source);
  Variables(Variables&&) noexcept = default;
  Variables& operator=(Variables&&) noexcept = default;
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;
  ~Variables();

  // The number of the live entry of that name, or none.
  Index index_of(std::string_view name) const;
  bool contains(std::string_view name) const { return index_of(name) != none; }
  // The entry of that name, or nothing. Its texts stay valid until the
  // table next changes.
  std::optional<Entry> find(std::string_view name) const;
  // The entry of that number while it lives; nothing once erased.
  std::optional<Entry> at(Index index) const;

  // Stores the entry under the name, replacing any entry of that name, and
  // gives its number. Texts outside the source are copied; tags are kept as
  // views, so they must outlive the table.
  Index assign(std::string_view name, const Entry& entry) { return assign(name, hash_of(name), entry); }

  // The same with the name's hash worked out beforehand, when the caller
  // could see the name coming: `prefetch` then starts to bring in the slot
  // that the name will need, while the caller does other work.
  static std::uint32_t hash_of(std::string_view name);
  void prefetch(std::uint32_t hash) const {
    if (slots_.size() != 0) {
      __builtin_prefetch(&slots_[hash >> shift_]);
    }
  }
  Index assign(std::string_view name, std::uint32_t hash, const Entry& entry);
  // False when no entry has that name.
  bool erase(std::string_view name);
  // Replaces the value slot of a live entry that has one.
  void set_value(Index index, std::string value);

  // Slots for about this many names, so that a table that will be large
  // is not rebuilt at every doubling on the way.
  void reserve(std::size_t names);

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

 private:
  // Where a text lies: in the source, in store_ or, whole, in owned_.
  enum Place : std::uint8_t { in_source = 0, in_store = 1, in_owned = 2 };
  // Sixteen bytes: the places of the name and the value, each an offset
  // and a size, with the record's flags in the top bits of the name's size
  // and its tag's number in the top byte of the value's size. A text longer
  // than its size field holds goes to owned_, where the offset finds it.
  struct Record {
    std::uint32_t name_offset;
    std::uint32_t name_size_flags;
    std::uint32_t value_offset;
    std::uint32_t value_size_tag;
  };
  struct Slot {
    std::uint32_t check;  // 32 bits of the name's hash; they also give its home
    std::uint32_t ref;    // record number + 1; 0 for an empty slot
  };

  std::string_view text(std::uint32_t offset, std::uint32_t size, unsigned place) const;
  std::string_view name_of(const Record& record) const;
  Entry entry_of(const Record& record) const;
  Index probe(std::string_view name, std::uint32_t check, std::size_t* empty = nullptr) const;
  std::uint32_t keep(std::string_view text, std::size_t size_limit, unsigned& place, std::uint32_t& size);
  void set_entry(Record& record, const Entry& entry);
  std::uint32_t tag_number(std::string_view tag);
  void place(std::uint32_t check, Index index);
  void grow(std::size_t count);

  std::shared_ptr<const source_text::Text> source_;
  std::string_view source_view_;
  big_array::BigArray<Record> records_;
  big_array::BigArray<Slot> slots_;  // a power of two of them, or none
  unsigned shift_ = 32;   // check >> shift_ is a check's home slot
  std::size_t live_ = 0;
  std::string store_;  // copied texts of fewer than 2^32 bytes in all
  std::vector<std::string> owned_;
  std::vector<std::string_view> tags_;
  std::uint32_t last_tag_ = 0;
};

}  // namespace semicolon
