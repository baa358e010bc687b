// The variable table of the line dialect: each variable's value and type tag
// by its exact name.
// On the hand-made table of both dialects, each name a view into the run's
// texts (which outlive every table), a small number or fraction in place.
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
#include "name_table.hpp"

namespace line {

using Value = std::variant<std::string, arithmetic::Number>;

// The type tag that a declaration gives its entry ("str", "int", "float");
// it constrains nothing, and no statement reads it.
enum class Tag : std::uint8_t { str, integer, floating };

// The table itself, made at a table's first entry (below): each entry's
// payload is a small number, a fraction's bits or a place in texts_ or
// wides_, its mark the Kind and, in the high bits, the Tag.
class VariableTable {
 public:
  using Name = NameTable<std::uint64_t>::Name;
  // A name about to be assigned, hashed, with its slot fetched from memory
  // while the caller works out the value.
  Name prefetch(std::string_view name) const { return table_.prefetch(name); }

  // Stores the value under the name, replacing any entry of that name. The
  // name's bytes must stay put for as long as the table lives.
  void assign(const Name& name, Value value, Tag tag);
  void assign(std::string_view name, Value value, Tag tag) { assign(prefetch(name), std::move(value), tag); }

  // A copy of the value of that name, or nothing.
  std::optional<Value> value(std::string_view name) const;
  std::optional<Tag> tag(std::string_view name) const;
  bool contains(std::string_view name) const { return table_.find(name) != absent; }

  // The entry of that name now holds the text, under its tag; false when
  // there is none.
  bool set_text(std::string_view name, std::string text);

  // False when no entry has that name.
  bool erase(std::string_view name);

  // Moves in every entry of `other` whose name this table lacks: entries
  // already here win.
  void merge_missing(VariableTable&& other);

  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.empty(); }

  static std::uint32_t hash_of(std::string_view name) { return NameTable<std::uint64_t>::hash_of(name); }

 private:
  enum class Kind : std::uint8_t { small, fraction, text, wide };
  static constexpr auto absent = NameTable<std::uint64_t>::absent;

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

  Kind kind_of(std::uint32_t entry) const { return static_cast<Kind>(table_.mark(entry) & 0x0F); }
  Tag tag_of(std::uint32_t entry) const { return static_cast<Tag>(table_.mark(entry) >> 4); }
  static std::uint8_t mark_of(Kind kind, Tag tag) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(kind) | static_cast<unsigned>(tag) << 4);
  }
  Value value_of(std::uint32_t entry) const;
  // The payload and mark that hold the value, which is moved into a pool
  // when it does not fit.
  std::pair<std::uint64_t, std::uint8_t> stored(Value&& value, Tag tag);
  void release(std::uint32_t entry);

  NameTable<std::uint64_t> table_;
  Pool<std::string> texts_;
  Pool<mpz_class> wides_;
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
