// The lexer's token list. A token is a command token (a keyword) or a value
// token whose value is a string, a whole number or an undefined text.
//
// The list keeps its tokens encoded in one byte buffer and hands them out as
// records when read: a script of a million short statements would otherwise
// spend several times its own size on token objects. A text that lies in
// the script is kept as its place there, a few bytes; only texts that the
// lexer built are copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "big_array.hpp"
#include "dialect.hpp"
#include "failure.hpp"
#include "source_text.hpp"
#include "variables.hpp"

namespace semicolon {

struct CommandToken {
  std::string_view func;  // the keyword, as the keyword table spells it
  Role role;
};

struct StringValue {
  std::string_view text;
};
struct NumberValue {
  std::string_view digits;  // normal decimal form, exact at any size
};
struct UndefinedValue {
  std::string_view text;
};
using Value = std::variant<StringValue, NumberValue, UndefinedValue>;

struct ValueToken {
  Value value;
};

using Token = std::variant<CommandToken, ValueToken>;

// "string", "number" or "undefined".
std::string_view type_name(const Value& value);

// A command token for a position that the keyword table does not have.
class UnknownKeyword : public Failure {
 public:
  using Failure::Failure;
};

enum class Kind : std::uint8_t { command = 0, string = 1, number = 2, undefined = 3 };

// One token as the executor reads it.
struct Lexeme {
  Kind kind = Kind::command;
  const Keyword* keyword = nullptr;  // a command's row of the keyword table
  std::string_view text;             // a value's text; a number's digits in normal form
  // For an undefined value: the variable that its text named when it was
  // lexed, or none. A name keeps its entry for good, so a later lookup of
  // the name would find the same one.
  Variables::Index entry = Variables::none;
};

class TokenList {
 public:
  // Command tokens refer to the rows of `keywords` by position; the rows
  // must outlive the list. Texts inside `source` are kept as places in it.
  explicit TokenList(std::span<const Keyword> keywords, std::shared_ptr<const source_text::Text> source = nullptr);

  // Throws UnknownKeyword for a position outside the table.
  void add_command(std::size_t keyword_index) {
    if (keyword_index >= keyword_escape || keyword_index >= keywords_.size()) {
      add_rare_command(keyword_index);
      return;
    }
    bytes_.push_back(static_cast<char>(keyword_index << keyword_shift));
  }
  // A view into the source, or a text that is copied.
  void add_value(Kind kind, std::string_view text, Variables::Index entry = Variables::none) {
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(source_view_.data()) + source_at_;
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    if (start < from || start + text.size() > source_end_) {
      add_copied(kind, text, entry);
      return;
    }
    char* at = bytes_.room(max_token);
    char* const first = at;
    *at++ = tag(kind, in_source, entry);
    at = put_count(at, start - from);
    at = put_count(at, text.size());
    at = put_entry(at, entry);
    bytes_.added(static_cast<std::size_t>(at - first));
    source_at_ = start + text.size() - reinterpret_cast<std::uintptr_t>(source_view_.data());
  }
  // A text that the lexer built: a long one is taken whole.
  void add_built(Kind kind, std::string&& text, Variables::Index entry = Variables::none);
  void add_string(std::string_view text) { add_value(Kind::string, text); }
  void add_undefined(std::string_view text) { add_value(Kind::undefined, text); }
  // `digits` in normal decimal form.
  void add_number(std::string_view digits) { add_value(Kind::number, digits); }

  bool empty() const { return bytes_.size() == 0; }

  // Room for about this many bytes of encoded tokens; room that is never
  // used costs no memory.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

  // Reads the tokens front to back; texts it hands out live as long as the list.
  class Reader {
   public:
    explicit Reader(const TokenList& list) : list_(list), at_(list.bytes_.data()), end_(at_ + list.bytes_.size()) {}
    // False after the last token.
    bool next(Lexeme& lexeme) {
      if (at_ == end_) {
        return false;
      }
      const auto tag = static_cast<std::uint8_t>(*at_++);
      lexeme.kind = static_cast<Kind>(tag & 3U);
      if (lexeme.kind == Kind::command) {
        std::size_t index = tag >> keyword_shift;
        if (index == keyword_escape) {
          index = static_cast<std::uint8_t>(*at_++);
        }
        lexeme.keyword = &list_.keywords_[index];
        return true;
      }
      if (((tag >> place_shift) & 3U) == in_source) {
        const std::size_t start = source_at_ + read_count();
        const std::size_t size = read_count();
        lexeme.text = {list_.source_view_.data() + start, size};
        source_at_ = start + size;
      } else {
        read_copied(tag, lexeme);
      }
      lexeme.entry = Variables::none;
      if ((tag & entry_flag) != 0) {
        read_entry(lexeme);
      }
      return true;
    }

   private:
    std::uint64_t read_count() {
      std::uint64_t count = static_cast<std::uint8_t>(*at_++);
      if (count < 0x80) {
        return count;
      }
      count &= 0x7F;
      for (unsigned shift = 7;; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*at_++);
        count |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
          return count;
        }
      }
    }
    void read_copied(std::uint8_t tag, Lexeme& lexeme);
    void read_entry(Lexeme& lexeme);

    const TokenList& list_;
    const char* at_;
    const char* end_;
    std::size_t source_at_ = 0;  // where the last text in the source ended
    std::size_t store_at_ = 0;   // where the next copied text begins
    std::size_t long_at_ = 0;    // the next long text
    std::uint64_t entry_ = 0;    // the last entry named
  };

  Reader reader() const { return Reader(*this); }
  std::vector<Token> to_vector() const;

 private:
  // Layout of one token: a tag byte, whose low two bits give its kind.
  // A command keeps its keyword's position in the rest of the tag byte, or,
  // from 63 on, in one byte after it. A value keeps in the tag byte where
  // its text lies and whether it names an entry; then, for a text in the
  // source, its distance from the end of the last such text and its length;
  // for a copied text its length (copies lie one after the other); for a
  // long text nothing (they are taken in order); and last, for a named
  // entry, its distance from the last entry named. Counts take seven bits
  // a byte.
  enum Place : unsigned { in_source = 0, in_store = 1, in_long = 2 };
  static constexpr unsigned place_shift = 2;
  static constexpr std::uint8_t entry_flag = 0x10;
  static constexpr unsigned keyword_shift = 2;
  static constexpr std::size_t keyword_escape = 63;
  static constexpr std::size_t max_token = 1 + 3 * 10;

  static char tag(Kind kind, unsigned place, Variables::Index entry) {
    return static_cast<char>(static_cast<unsigned>(kind) | (place << place_shift) |
                             (entry != Variables::none ? entry_flag : 0U));
  }
  static char* put_count(char* at, std::uint64_t count) {
    while (count >= 0x80) {
      *at++ = static_cast<char>((count & 0x7F) | 0x80);
      count >>= 7;
    }
    *at++ = static_cast<char>(count);
    return at;
  }
  char* put_entry(char* at, Variables::Index entry) {
    if (entry == Variables::none) {
      return at;
    }
    const std::int64_t step = static_cast<std::int64_t>(entry) - static_cast<std::int64_t>(entry_);
    entry_ = entry;
    return put_count(at, (static_cast<std::uint64_t>(step) << 1) ^ static_cast<std::uint64_t>(step >> 63));
  }
  void add_rare_command(std::size_t keyword_index);
  void add_copied(Kind kind, std::string_view text, Variables::Index entry);
  void add_tagged(char tag_byte, Variables::Index entry);

  std::span<const Keyword> keywords_;
  std::shared_ptr<const source_text::Text> source_;
  std::string_view source_view_;
  std::uintptr_t source_end_ = 0;
  big_array::BigArray<char> bytes_;
  std::size_t source_at_ = 0;
  std::uint64_t entry_ = 0;
  // Copied texts, one after the other, in the order of their tokens.
  std::string store_;
  // Long built texts are moved here whole rather than copied, so that a
  // huge statement is never held twice.
  std::vector<std::string> long_texts_;
};

}  // namespace semicolon
