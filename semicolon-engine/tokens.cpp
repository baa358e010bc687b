#include "tokens.hpp"

#include <utility>

namespace semicolon {

namespace {

// Layout of one token: a tag byte, then for a command the keyword's position
// (one byte); for a text its length and bytes, or for a long text its place
// in long_texts_; for a number its sign byte, then the length and bytes of its
// magnitude, least significant first.
enum Tag : std::uint8_t { command = 0, string = 1, number = 2, undefined = 3 };
constexpr std::uint8_t long_flag = 0x80;
constexpr std::size_t long_text = 4096;

struct TypeName {
  std::string_view operator()(const StringValue&) const { return "string"; }
  std::string_view operator()(const NumberValue&) const { return "number"; }
  std::string_view operator()(const UndefinedValue&) const { return "undefined"; }
};

}  // namespace

std::string_view type_name(const Value& value) { return std::visit(TypeName{}, value); }

void TokenList::add_command(std::size_t keyword_index) {
  if (keyword_index >= keywords_.size() || keyword_index > 0xFF) {
    throw UnknownKeyword("no keyword at position " + std::to_string(keyword_index) + " of the table");
  }
  bytes_.push_back(static_cast<char>(command));
  bytes_.push_back(static_cast<char>(keyword_index));
}

void TokenList::add_string(std::string&& text) { add_text(string, text); }

void TokenList::add_undefined(std::string&& text) { add_text(undefined, text); }

void TokenList::add_number(std::string&& digits) { add_text(number, digits); }

void TokenList::add_text(std::uint8_t tag, std::string& text) {
  if (text.size() >= long_text) {
    bytes_.push_back(static_cast<char>(tag | long_flag));
    add_count(long_texts_.size());
    long_texts_.push_back(std::move(text));
    return;
  }
  bytes_.push_back(static_cast<char>(tag));
  add_count(text.size());
  bytes_ += text;
}

void TokenList::add_count(std::uint64_t count) {
  while (count >= 0x80) {
    bytes_.push_back(static_cast<char>((count & 0x7F) | 0x80));
    count >>= 7;
  }
  bytes_.push_back(static_cast<char>(count));
}

std::vector<Token> TokenList::to_vector() const {
  std::vector<Token> tokens;
  Reader reader(*this);
  while (auto token = reader.next()) {
    tokens.push_back(std::move(*token));
  }
  return tokens;
}

std::optional<Token> TokenList::Reader::next() {
  if (pos_ >= list_.bytes_.size()) {
    return std::nullopt;
  }
  const auto tag = static_cast<std::uint8_t>(list_.bytes_[pos_++]);
  switch (tag & ~long_flag) {
    case command: {
      const Keyword& keyword = list_.keywords_[static_cast<std::uint8_t>(list_.bytes_[pos_++])];
      return CommandToken{keyword.word, keyword.role};
    }
    case string:
      return ValueToken{StringValue{read_text(tag)}};
    case number:
      return ValueToken{NumberValue{read_text(tag)}};
    default:
      return ValueToken{UndefinedValue{read_text(tag)}};
  }
}

std::uint64_t TokenList::Reader::read_count() {
  std::uint64_t count = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<std::uint8_t>(list_.bytes_[pos_++]);
    count |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return count;
    }
  }
}

std::string_view TokenList::Reader::read_bytes(std::size_t count) {
  const std::string_view bytes = std::string_view(list_.bytes_).substr(pos_, count);
  pos_ += count;
  return bytes;
}

std::string_view TokenList::Reader::read_text(std::uint8_t tag) {
  const auto count = static_cast<std::size_t>(read_count());
  if ((tag & long_flag) != 0) {
    return list_.long_texts_[count];
  }
  return read_bytes(count);
}

}  // namespace semicolon
