// The variable table of the line dialect: each variable's value and type tag
// by its exact name.
// Hand-made for the declarations row of bench/report.py, where the library's
// name map takes 2.2x as long: entries in insertion order, each with a view of
// its name in the run's texts (which outlive every table) and a small number
// or fraction in place, under 32-bit slots on large pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "arithmetic.hpp"
#include "big_array.hpp"

namespace line {

using Value = std::variant<std::string, arithmetic::Number>;

// The type tag that a declaration gives its entry ("str", "int", "float");
// it constrains nothing, and no statement reads it.
enum class Tag : std::uint8_t { str, integer, floating };

// The table itself, made at a table's first entry (below).
class VariableTable {
 public:
  // A name about to be assigned, hashed, with its slot fetched from memory
  // while the caller works out the value.
  struct Name {
    std::string_view text;
    std::uint32_t hash;
  };
  Name prefetch(std::string_view name) const;

  // Stores the value under the name, replacing any entry of that name. The
  // name's bytes must stay put for as long as the table lives.
  void assign(const Name& name, Value value, Tag tag);
  void assign(std::string_view name, Value value, Tag tag) { assign(prefetch(name), std::move(value), tag); }

  // A copy of the value of that name, or nothing.
  std::optional<Value> value(std::string_view name) const;
  std::optional<Tag> tag(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name, hash_of(name)).entry != absent; }

  // The entry of that name now holds the text, under its tag; false when
  // there is none.
  bool set_text(std::string_view name, std::string text);

  // False when no entry has that name.
  bool erase(std::string_view name);

  // Moves in every entry of `other` whose name this table lacks: entries
  // already here win.
  void merge_missing(VariableTable&& other);

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

  static std::uint32_t hash_of(std::string_view name);

 private:
  enum class Kind : std::uint8_t { small, fraction, text, wide, gone };
  struct Entry {
    const char* name;
    std::uint32_t name_size;
    std::uint32_t hash;
    std::uint64_t payload;  // the number, the fraction's bits, or a place in texts_ or wides_
  };
  // What a lookup found: the entry's number and its slot, or absent and
  // the empty slot where the name would go.
  struct Probe {
    std::uint32_t entry;
    std::size_t slot;
  };

  // Values that do not fit in an entry, each in a place that is reused once
  // given back.
  template <class T>
  class Pool {
   public:
    std::uint64_t put(T value);
    T& operator[](std::uint64_t place) { return items_[place]; }
    const T& operator[](std::uint64_t place) const { return items_[place]; }
    void give_back(std::uint64_t place);

   private:
    std::vector<T> items_;  // grown as needed: most tables hold a few values or none
    std::vector<std::uint64_t> free_;
  };

  // Slot words that hold no entry; an entry's number never fills the bits
  // below the check, since at most seven in ten slots are used.
  static constexpr std::uint32_t absent = UINT32_MAX;
  static constexpr std::uint32_t erased = UINT32_MAX - 1;

  static std::string_view name_of(const Entry& entry) { return {entry.name, entry.name_size}; }

  Probe find(std::string_view name, std::uint32_t hash) const;
  Kind kind_of(std::uint32_t entry) const { return static_cast<Kind>(kinds_[entry] & 0x0F); }
  void set_kind(std::uint32_t entry, Kind kind, Tag tag);
  Value value_of(std::uint32_t entry) const;
  // Puts the value into the entry, whose own value is gone.
  void store(std::uint32_t entry, Value&& value, Tag tag);
  void release(std::uint32_t entry);
  // A new entry for a name that find() placed at `empty_slot`.
  void insert(const Name& name, std::size_t empty_slot, Value&& value, Tag tag);
  void add(std::string_view name, std::uint32_t hash, std::size_t empty_slot, Value&& value, Tag tag);
  std::uint32_t slot_word(std::uint32_t entry, std::uint32_t hash) const;
  std::size_t home_of(std::uint32_t hash) const { return hash & (slots_.size() - 1); }
  void place(std::uint32_t entry, std::uint32_t hash);
  void drop_gone();
  void grow();

  big_array::BigArray<Entry> entries_;        // in order of insertion, gone ones included until growing
  big_array::BigArray<std::uint8_t> kinds_;   // each entry's Kind, and its Tag in the high bits
  big_array::BigArray<std::uint32_t> slots_;  // slot words; a power of two of them, or none
  unsigned slot_bits_ = 0;            // log2 of their count: the bits of an entry's number
  Pool<std::string> texts_;
  Pool<mpz_class> wides_;
  std::size_t live_ = 0;
  std::size_t used_ = 0;  // slots that are not absent: live and erased entries
};

// A variable table that allocates nothing while it is empty, as most are
// (those of an included file, of a function body), so that making and
// copying them costs next to nothing.
class Variables {
 public:
  using Name = VariableTable::Name;

  Variables() = default;
  Variables(const Variables& other)
      : table_(other.table_ ? std::make_unique<VariableTable>(*other.table_) : nullptr) {}
  Variables& operator=(const Variables& other) {
    if (this != &other) {
      *this = Variables(other);
    }
    return *this;
  }
  Variables(Variables&&) noexcept = default;
  Variables& operator=(Variables&&) noexcept = default;
  ~Variables() = default;

  Name prefetch(std::string_view name) const {
    return table_ ? table_->prefetch(name) : Name{name, VariableTable::hash_of(name)};
  }
  void assign(const Name& name, Value value, Tag tag) { table().assign(name, std::move(value), tag); }
  void assign(std::string_view name, Value value, Tag tag) { table().assign(name, std::move(value), tag); }
  std::optional<Value> value(std::string_view name) const { return table_ ? table_->value(name) : std::nullopt; }
  std::optional<Tag> tag(std::string_view name) const { return table_ ? table_->tag(name) : std::nullopt; }
  bool contains(std::string_view name) const { return table_ && table_->contains(name); }
  bool set_text(std::string_view name, std::string text) { return table_ && table_->set_text(name, std::move(text)); }
  bool erase(std::string_view name) { return table_ && table_->erase(name); }
  void merge_missing(Variables&& other);
  std::size_t size() const { return table_ ? table_->size() : 0; }
  bool empty() const { return size() == 0; }

 private:
  VariableTable& table() {
    if (!table_) {
      table_ = std::make_unique<VariableTable>();
    }
    return *table_;
  }

  std::unique_ptr<VariableTable> table_;
};

}  // namespace line
