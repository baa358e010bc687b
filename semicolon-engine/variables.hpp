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

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

 private:
  struct Slice {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  // Where a text lies: in the source, in store_ or, whole, in owned_.
  enum Place : std::uint8_t { in_source = 0, in_store = 1, in_owned = 2 };
  struct Record {
    Slice name;
    Slice value;
    std::uint8_t tag = 0;    // its place in tags_
    std::uint8_t flags = 0;  // live, has_value, the places of name and value
  };
  struct Slot {
    std::uint32_t check = 0;  // 32 bits of the name's hash; they also give its home
    std::uint32_t ref = 0;    // record number + 1; 0 for an empty slot
  };
  std::string_view text(Slice slice, unsigned place) const;
  std::string_view name_of(const Record& record) const;
  Entry entry_of(const Record& record) const;
  Index probe(std::string_view name, std::uint32_t check) const;
  Slice keep(std::string_view text, unsigned& place);
  void set_entry(Record& record, const Entry& entry);
  std::uint8_t tag_number(std::string_view tag);
  void place(std::uint32_t check, Index index);
  void grow();

  std::shared_ptr<const source_text::Text> source_;
  std::string_view source_view_;
  BigArray<Record> records_;
  BigArray<Slot> slots_;        // a power of two of them, or none
  unsigned shift_ = 32;         // check >> shift_ is a check's home slot
  std::size_t live_ = 0;
  std::string store_;  // copied texts of fewer than 2^32 bytes in all
  std::vector<std::string> owned_;
  std::vector<std::string_view> tags_;
};

}  // namespace semicolon
