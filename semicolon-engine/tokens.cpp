#include "tokens.hpp"

#include <algorithm>
#include <utility>

namespace semicolon {

namespace {

constexpr std::size_t long_text = 4096;

struct TypeName {
  std::string_view operator()(const StringValue&) const { return "string"; }
  std::string_view operator()(const NumberValue&) const { return "number"; }
  std::string_view operator()(const UndefinedValue&) const { return "undefined"; }
};

}  // namespace

std::string_view type_name(const Value& value) { return std::visit(TypeName{}, value); }

TokenList::TokenList(std::span<const Keyword> keywords, std::shared_ptr<const source_text::Text> source)
    : keywords_(keywords), source_(std::move(source)), source_view_(source_ ? source_->view() : std::string_view{}) {
  source_end_ = reinterpret_cast<std::uintptr_t>(source_view_.data()) + source_view_.size();
}

void TokenList::add_rare_command(std::size_t keyword_index) {
  if (keyword_index >= keywords_.size() || keyword_index > 0xFF) {
    throw UnknownKeyword("no keyword at position " + std::to_string(keyword_index) + " of the table");
  }
  bytes_.push_back(static_cast<char>(keyword_escape << keyword_shift));
  bytes_.push_back(static_cast<char>(keyword_index));
}

void TokenList::add_tagged(char tag_byte, Variables::Index entry) {
  char* at = bytes_.room(max_token);
  char* const first = at;
  *at++ = tag_byte;
  at = put_entry(at, entry);
  bytes_.added(static_cast<std::size_t>(at - first));
}

void TokenList::add_copied(Kind kind, std::string_view text, Variables::Index entry) {
  if (text.size() >= long_text) {
    add_tagged(tag(kind, in_long, entry), entry);
    long_texts_.emplace_back(text);
    return;
  }
  char* at = bytes_.room(max_token);
  char* const first = at;
  *at++ = tag(kind, in_store, entry);
  at = put_count(at, text.size());
  at = put_entry(at, entry);
  bytes_.added(static_cast<std::size_t>(at - first));
  store_ += text;
}

void TokenList::add_built(Kind kind, std::string&& text, Variables::Index entry) {
  if (text.size() < long_text) {
    add_copied(kind, text, entry);
    return;
  }
  add_tagged(tag(kind, in_long, entry), entry);
  long_texts_.push_back(std::move(text));
}

void TokenList::Reader::read_copied(std::uint8_t tag, Lexeme& lexeme) {
  if (((tag >> place_shift) & 3U) == in_store) {
    const std::size_t size = read_count();
    lexeme.text = {list_.store_.data() + store_at_, size};
    store_at_ += size;
    return;
  }
  lexeme.text = list_.long_texts_[long_at_++];
}

void TokenList::Reader::read_entry(Lexeme& lexeme) {
  const std::uint64_t step = read_count();
  entry_ += (step >> 1) ^ (~(step & 1) + 1);
  lexeme.entry = static_cast<Variables::Index>(entry_);
}

std::vector<Token> TokenList::to_vector() const {
  std::vector<Token> tokens;
  Reader reader(*this);
  Lexeme lexeme;
  while (reader.next(lexeme)) {
    switch (lexeme.kind) {
      case Kind::command:
        tokens.emplace_back(CommandToken{lexeme.keyword->word, lexeme.keyword->role});
        break;
      case Kind::string:
        tokens.emplace_back(ValueToken{StringValue{lexeme.text}});
        break;
      case Kind::number:
        tokens.emplace_back(ValueToken{NumberValue{lexeme.text}});
        break;
      case Kind::undefined:
        tokens.emplace_back(ValueToken{UndefinedValue{lexeme.text}});
        break;
    }
  }
  return tokens;
}

}  // namespace semicolon
