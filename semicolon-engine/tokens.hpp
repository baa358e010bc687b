// The lexer's token list. A token is a command token (a keyword) or a value
// token whose value is a string, a whole number or an undefined text.
//
// The list keeps its tokens encoded in one byte buffer and hands them out as
// records when read: a script of a million short statements would otherwise
// spend several times its own size on token objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dialect.hpp"
#include "failure.hpp"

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

class TokenList {
 public:
  // Command tokens refer to the rows of `keywords` by position; the rows
  // must outlive the list.
  explicit TokenList(std::span<const Keyword> keywords) : keywords_(keywords) {}

  // Throws UnknownKeyword for a position outside the table.
  void add_command(std::size_t keyword_index);
  // A long text is taken whole and `text` is left empty; a short one is
  // copied and `text` keeps its contents and storage for reuse.
  void add_string(std::string&& text);
  void add_undefined(std::string&& text);
  // `digits` in normal decimal form; taken like a text.
  void add_number(std::string&& digits);

  bool empty() const { return bytes_.empty(); }

  // Room for about this many bytes of tokens, so that a long list is not
  // copied again and again as it grows.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

  // Reads the tokens front to back; texts it hands out live as long as the list.
  class Reader {
   public:
    explicit Reader(const TokenList& list) : list_(list) {}
    std::optional<Token> next();

   private:
    std::uint64_t read_count();
    std::string_view read_bytes(std::size_t count);
    std::string_view read_text(std::uint8_t tag);

    const TokenList& list_;
    std::size_t pos_ = 0;
  };

  Reader reader() const { return Reader(*this); }
  std::vector<Token> to_vector() const;

 private:
  void add_text(std::uint8_t tag, std::string& text);
  void add_count(std::uint64_t count);

  std::span<const Keyword> keywords_;
  std::string bytes_;
  // Long texts are moved here whole rather than copied into the buffer, so
  // that a huge statement is never held twice.
  std::vector<std::string> long_texts_;
};

}  // namespace semicolon
