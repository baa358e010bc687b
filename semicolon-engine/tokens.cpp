#include "tokens.hpp"

#include <functional>
#include <utility>

namespace semicolon {

namespace {

// Layout of one token: a tag byte, whose low two bits give its kind.
// A command keeps its keyword's position in the rest of the tag byte, or,
// from 63 on, in one byte after it. A value keeps in the tag byte where its
// text lies and whether it names an entry; then, for a text in the source,
// its distance from the end of the last such text and its length; for a
// copied text its length (copies lie one after the other); for a long text
// nothing (they are taken in order); and last, for a named entry, its
// distance from the last entry named. Counts take seven bits a byte.
enum Place : unsigned { in_source = 0, in_store = 1, in_long = 2 };
constexpr unsigned place_shift = 2;
constexpr std::uint8_t entry_flag = 0x10;
constexpr unsigned keyword_shift = 2;
constexpr std::size_t keyword_escape = 63;
constexpr std::size_t long_text = 4096;

struct TypeName {
  std::string_view operator()(const StringValue&) const { return "string"; }
  std::string_view operator()(const NumberValue&) const { return "number"; }
  std::string_view operator()(const UndefinedValue&) const { return "undefined"; }
};

std::uint64_t zigzag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace

std::string_view type_name(const Value& value) { return std::visit(TypeName{}, value); }

TokenList::TokenList(std::span<const Keyword> keywords, std::shared_ptr<const source_text::Text> source)
    : keywords_(keywords), source_(std::move(source)), source_view_(source_ ? source_->view() : std::string_view{}) {}

void TokenList::add_command(std::size_t keyword_index) {
  if (keyword_index >= keywords_.size() || keyword_index > 0xFF) {
    throw UnknownKeyword("no keyword at position " + std::to_string(keyword_index) + " of the table");
  }
  if (keyword_index < keyword_escape) {
    bytes_.push_back(static_cast<char>(keyword_index << keyword_shift));
    return;
  }
  bytes_.push_back(static_cast<char>(keyword_escape << keyword_shift));
  bytes_.push_back(static_cast<char>(keyword_index));
}

void TokenList::add_tag(Kind kind, unsigned place, Variables::Index entry) {
  const bool named = entry != Variables::none;
  bytes_.push_back(static_cast<char>(static_cast<unsigned>(kind) | (place << place_shift) | (named ? entry_flag : 0)));
}

void TokenList::add_value(Kind kind, std::string_view text, Variables::Index entry) {
  const std::less_equal<const char*> not_after;
  const char* const from = source_view_.data() + source_at_;
  if (!source_view_.empty() && not_after(from, text.data()) &&
      not_after(text.data() + text.size(), source_view_.data() + source_view_.size())) {
    add_tag(kind, in_source, entry);
    add_count(static_cast<std::size_t>(text.data() - from));
    add_count(text.size());
    source_at_ = static_cast<std::size_t>(text.data() + text.size() - source_view_.data());
  } else if (text.size() < long_text) {
    add_tag(kind, in_store, entry);
    add_count(text.size());
    store_ += text;
  } else {
    add_tag(kind, in_long, entry);
    long_texts_.emplace_back(text);
  }
  add_entry(entry);
}

void TokenList::add_built(Kind kind, std::string&& text, Variables::Index entry) {
  if (text.size() < long_text) {
    add_value(kind, text, entry);
    return;
  }
  add_tag(kind, in_long, entry);
  long_texts_.push_back(std::move(text));
  add_entry(entry);
}

void TokenList::add_entry(Variables::Index entry) {
  if (entry != Variables::none) {
    add_count(zigzag(static_cast<std::int64_t>(entry) - static_cast<std::int64_t>(entry_)));
    entry_ = entry;
  }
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

bool TokenList::Reader::next(Lexeme& lexeme) {
  const std::string& bytes = list_.bytes_;
  if (pos_ >= bytes.size()) {
    return false;
  }
  const auto tag = static_cast<std::uint8_t>(bytes[pos_++]);
  lexeme.kind = static_cast<Kind>(tag & 3U);
  if (lexeme.kind == Kind::command) {
    std::size_t index = tag >> keyword_shift;
    if (index == keyword_escape) {
      index = static_cast<std::uint8_t>(bytes[pos_++]);
    }
    lexeme.keyword = &list_.keywords_[index];
    return true;
  }
  switch ((tag >> place_shift) & 3U) {
    case in_source: {
      const std::size_t start = source_at_ + read_count();
      const std::size_t size = read_count();
      lexeme.text = {list_.source_view_.data() + start, size};
      source_at_ = start + size;
      break;
    }
    case in_store: {
      const std::size_t size = read_count();
      lexeme.text = {list_.store_.data() + store_at_, size};
      store_at_ += size;
      break;
    }
    default:
      lexeme.text = list_.long_texts_[long_at_++];
      break;
  }
  lexeme.entry = Variables::none;
  if ((tag & entry_flag) != 0) {
    entry_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(entry_) + unzigzag(read_count()));
    lexeme.entry = static_cast<Variables::Index>(entry_);
  }
  return true;
}

std::uint64_t TokenList::Reader::read_count() {
  const std::string& bytes = list_.bytes_;
  std::uint64_t count = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<std::uint8_t>(bytes[pos_++]);
    count |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return count;
    }
  }
}

}  // namespace semicolon
