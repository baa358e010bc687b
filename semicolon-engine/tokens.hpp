// The lexer's token list. A token is a command token (a keyword) or a value
// token whose value is a string, a whole number or an undefined text.
//
// The list keeps its tokens encoded in one byte buffer and hands them out as
// records when read: a script of a million short statements would otherwise
// spend several times its own size on token objects. A text that lies in
// the script is kept as its place there, a few bytes; only texts that the
// lexer built are copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
  void add_command(std::size_t keyword_index);
  // A view into the source, or a text that is copied.
  void add_value(Kind kind, std::string_view text, Variables::Index entry = Variables::none);
  // A text that the lexer built: a long one is taken whole.
  void add_built(Kind kind, std::string&& text, Variables::Index entry = Variables::none);
  void add_string(std::string_view text) { add_value(Kind::string, text); }
  void add_undefined(std::string_view text) { add_value(Kind::undefined, text); }
  // `digits` in normal decimal form.
  void add_number(std::string_view digits) { add_value(Kind::number, digits); }

  bool empty() const { return bytes_.empty(); }

  // Room for about this many bytes of encoded tokens; room that is never
  // used costs no memory.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

  // Reads the tokens front to back; texts it hands out live as long as the list.
  class Reader {
   public:
    explicit Reader(const TokenList& list) : list_(list) {}
    // False after the last token.
    bool next(Lexeme& lexeme);

   private:
    std::uint64_t read_count();

    const TokenList& list_;
    std::size_t pos_ = 0;
    std::size_t source_at_ = 0;  // where the last text in the source ended
    std::size_t store_at_ = 0;   // where the next copied text begins
    std::size_t long_at_ = 0;    // the next long text
    std::uint64_t entry_ = 0;    // the last entry named
  };

  Reader reader() const { return Reader(*this); }
  std::vector<Token> to_vector() const;

 private:
  void add_tag(Kind kind, unsigned place, Variables::Index entry);
  void add_entry(Variables::Index entry);
  void add_count(std::uint64_t count);

  std::span<const Keyword> keywords_;
  std::shared_ptr<const source_text::Text> source_;
  std::string_view source_view_;
  std::string bytes_;
  std::size_t source_at_ = 0;
  std::uint64_t entry_ = 0;
  // Copied texts, one after the other, in the order of their tokens.
  std::string store_;
  // Long built texts are moved here whole rather than copied, so that a
  // huge statement is never held twice.
  std::vector<std::string> long_texts_;
};

}  // namespace semicolon
