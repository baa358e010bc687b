// What the lexer hands the executor: the token list and the variable table,
// as plain records and tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect.hpp"
#include "name_table.hpp"
#include "packed_texts.hpp"
#include "source_text.hpp"

namespace semicolon {

enum class Kind : std::uint8_t { command, string, number, undefined };

// A command token (a keyword) or a value token: a string, a whole number or
// an undefined text, which LOG takes for a variable's name.
struct Token {
  // A command's keyword as the script spells it, which is as the table
  // does; a value's text, or a number's digits in normal form.
  std::string_view text;
  // The line of its statement's first character that is not white space,
  // for reports; 0 when none are wanted.
  std::uint32_t line = 0;
  Kind kind = Kind::command;
  Role role = Role::inert;  // a command's keyword's role
  std::uint32_t column = 0;  // of that character, in bytes; 0 with the line
};

// Tokens in order, packed (see packed_texts.hpp).
class Tokens {
 public:
  // A column past the 26 bits kept (64 MiB into a line) is given as the last
  // of them.
  static constexpr std::uint32_t max_column = (1u << 26) - 1;

  void push_back(const Token& token) {
    const std::uint64_t column = token.column < max_column ? token.column : max_column;
    texts_.push_back(std::uint64_t{token.line} << 31 | column << 5 | static_cast<unsigned>(token.role) << 2 |
                         static_cast<unsigned>(token.kind),
                     token.text);
  }
  void reserve(std::size_t bytes) { texts_.reserve(bytes); }

  // Reads the tokens in order, one at a time.
  class Reader {
   public:
    explicit Reader(const Tokens& tokens) : texts_(tokens.texts_) {}
    // The next token into `token`; false past the last.
    bool next(Token& token) {
      std::uint64_t code = 0;
      if (!texts_.next(code, token.text)) {
        return false;
      }
      token.line = static_cast<std::uint32_t>(code >> 31);
      token.kind = static_cast<Kind>(code & 3);
      token.role = static_cast<Role>(code >> 2 & 7);
      token.column = static_cast<std::uint32_t>(code >> 5 & max_column);
      return true;
    }

   private:
    PackedTexts::Reader texts_;
  };

  // Calls visit(token) for each token in order.
  template <class Visit>
  void for_each(Visit visit) const {
    Reader reader(*this);
    Token token;
    while (reader.next(token)) {
      visit(token);
    }
  }

 private:
  PackedTexts texts_;
};

// The tokens in order, with what their texts lie in: the source, or the
// texts that the lexer built.
struct TokenList {
  std::shared_ptr<const source_text::Text> source;
  std::string file;  // the path as given; empty for a text that no file holds
  Tokens tokens;
  std::deque<std::string> built;  // a deque: its strings stay where they are as it grows
};

// A declared variable: its value slot (always text) and its type tag.
struct Variable {
  std::string_view value;
  std::string_view tag;  // the keyword table's text, which outlives the table
};

// No variable stands for the bare whole number 123 that the plus-pair rule
// stores: an entry without value slot or tag, so reading or writing it fails.
using Entry = std::optional<Variable>;

// The variables by exact name. A name or value that lies in the source is
// kept as its place there; others are copied into the table.
class Variables {
  // A value in the source: its offset and size there; an owned one: its
  // place in owned_.
  struct Place {
    std::uint32_t at;
    std::uint32_t size;
  };
  using Table = NameTable<Place>;

 public:
  explicit Variables(std::shared_ptr<const source_text::Text> source = nullptr);
  Variables(Variables&&) noexcept = default;
  Variables& operator=(Variables&&) noexcept = default;

  bool contains(std::string_view name) const { return table_.find(name) != Table::absent; }
  // The entry of that name, or nothing; its texts stay valid until the
  // table next changes.
  std::optional<Entry> find(std::string_view name) const;
  // Stores the entry under the name, replacing any entry of that name; a
  // tag must outlive the table.
  void assign(std::string_view name, const Entry& entry) { assign(prefetch(name), entry); }
  // The same for a name hashed beforehand, whose slot prefetch() starts to
  // bring in from memory while the caller does other work.
  using Name = Table::Name;
  Name prefetch(std::string_view name) const { return table_.prefetch(name); }
  void assign(const Name& name, const Entry& entry);
  // The value slot of that name now holds the text; false when there is no
  // entry, or one without a value slot.
  bool set_value(std::string_view name, std::string value);
  // False when no entry has that name.
  bool erase(std::string_view name);

  std::size_t size() const { return table_.size(); }
  // Calls visit(name, entry) for each entry in the order made.
  template <class Visit>
  void for_each(Visit visit) const {
    table_.for_each([&](Table::Number number) { visit(table_.name(number).text, entry_of(number)); });
  }

 private:
  // A mark: the tag's number in tags_, or one of these flags.
  static constexpr std::uint8_t owned = 0x20;
  static constexpr std::uint8_t no_slot = 0x40;

  Entry entry_of(Table::Number number) const;
  bool in_source(std::string_view text) const;
  std::pair<Place, std::uint8_t> stored(const Entry& entry);
  void release(Table::Number number);

  std::shared_ptr<const source_text::Text> source_;
  std::string_view text_;  // the source's text
  Table table_;
  std::deque<std::string> names_;  // names that the source does not hold; a deque keeps them in place
  std::vector<std::string> owned_;
  std::vector<std::uint32_t> free_;  // places in owned_ given back
  std::vector<std::string_view> tags_;
};

struct LexResult {
  TokenList lexems;
  Variables variables;
};

}  // namespace semicolon
