#include "import_func.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

#include "console.hpp"
#include "scan.hpp"
#include "source_text.hpp"
#include "text.hpp"
#include "whole_number.hpp"

namespace semicolon {

namespace {

bool skipped(SkipRule rule, std::string_view segment) {
  if (segment.empty()) {
    return true;
  }
  if (rule == SkipRule::hash_first) {
    return segment.front() == '#';
  }
  if (segment.front() == '/') {
    return true;
  }
  std::size_t first = 0;
  text::decode_at(segment, 0, first);
  return first < segment.size() && segment[first] == '/';
}

// The rows of a keyword table by their first byte, so that a word is
// compared with the few rows that could spell it, in the table's order.
class KeywordIndex {
 public:
  explicit KeywordIndex(const Dictionary& dictionary) : rows_(dictionary.func), next_(rows_.size(), none) {
    first_.fill(none);
    for (std::size_t row = rows_.size(); row-- > 0;) {
      if (rows_[row].word.empty()) {
        first_empty_ = row;
        continue;
      }
      const auto byte = static_cast<unsigned char>(rows_[row].word.front());
      next_[row] = first_[byte];
      first_[byte] = row;
    }
  }

  // Position of the first row that spells the word exactly.
  std::optional<std::size_t> find(std::string_view word) const {
    if (word.empty()) {
      return first_empty_ == none ? std::nullopt : std::optional<std::size_t>(first_empty_);
    }
    for (std::size_t row = first_[static_cast<unsigned char>(word.front())]; row != none; row = next_[row]) {
      if (text::same_short(rows_[row].word, word)) {
        return row;
      }
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t none = SIZE_MAX;
  const std::vector<Keyword>& rows_;
  std::array<std::size_t, 256> first_{};
  std::vector<std::size_t> next_;
  std::size_t first_empty_ = none;
};

// The command word and the three words after it are all that any rule
// reads, so a huge statement is never cut whole.
struct Words {
  std::array<std::string_view, 4> word;
  std::size_t count = 0;
};

Words split_words(std::string_view segment) {
  Words words;
  std::size_t start = 0;
  while (words.count < words.word.size() - 1) {
    const std::size_t space = segment.find(' ', start);
    if (space == std::string_view::npos) {
      break;
    }
    words.word[words.count++] = segment.substr(start, space - start);
    start = space + 1;
  }
  words.word[words.count++] = segment.substr(start, segment.find(' ', start) - start);
  return words;
}

// The same from the window's masks, for a segment of `size` bytes at its
// start.
Words split_words(const scan::Window& window, std::size_t size) {
  Words words;
  const std::string_view segment(window.at, size);
  std::uint64_t spaces = window.masks.spaces & scan::below(size);
  std::size_t start = 0;
  for (; words.count < words.word.size() - 1 && spaces != 0; spaces &= spaces - 1) {
    const auto space = static_cast<std::size_t>(std::countr_zero(spaces));
    words.word[words.count++] = segment.substr(start, space - start);
    start = space + 1;
  }
  const std::size_t end = spaces != 0 ? static_cast<std::size_t>(std::countr_zero(spaces)) : size;
  words.word[words.count++] = segment.substr(start, end - start);
  return words;
}

// A statement as the rules read it.
struct Segment {
  std::string_view text;
  Words words;
  // When the statement and its ";" lie in one window: the window.
  const scan::Window* window = nullptr;
  // The hash of the second word when the third is "equ": the name that a
  // declaration would make.
  std::optional<std::uint32_t> name_hash;

  // Whether a part of the text holds no double quote.
  bool quote_free(std::string_view part) const {
    if (window == nullptr) {
      return part.find('"') == std::string_view::npos;
    }
    const auto from = static_cast<std::size_t>(part.data() - text.data());
    return (window->masks.quotes & scan::below(from + part.size()) & ~scan::below(from)) == 0;
  }
};

// The text without its double quotes: a view of it when they stand only at
// its ends, as around a quoted text, else a copy in `out`.
std::string_view unquoted(std::string_view text, std::string& out) {
  const std::size_t first = text.find_first_not_of('"');
  if (first == std::string_view::npos) {
    return text.substr(text.size());
  }
  const std::string_view core = text.substr(first, text.find_last_not_of('"') + 1 - first);
  if (core.find('"') == std::string_view::npos) {
    return core;
  }
  out.assign(core);
  std::erase(out, '"');
  return out;
}

// For a left-trimmed text that is not empty.
bool may_be_number(std::string_view text) {
  const char c = text.front();
  return (c >= '0' && c <= '9') || c == '-' || c == '+';
}

// Line numbers of places met front to back, counted on the way, so that
// the whole text is counted once.
class LineCounter {
 public:
  explicit LineCounter(std::string_view source) : source_(source) {}

  std::size_t line_of(const char* place) {
    const auto offset = static_cast<std::size_t>(place - source_.data());
    line_ += static_cast<std::size_t>(std::count(source_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                                 source_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    counted_ = offset;
    return line_;
  }

 private:
  std::string_view source_;
  std::size_t counted_ = 0;
  std::size_t line_ = 1;
};

// The last line that holds anything but line feeds; 1 for an empty text.
std::size_t last_line(std::string_view source) {
  const std::size_t last = source.find_last_not_of('\n');
  const std::string_view before = source.substr(0, last == std::string_view::npos ? 0 : last);
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

class Lexing {
 public:
  enum class Outcome { go_on, ended, rejected };

  Lexing(const Dialect& dialect, const std::shared_ptr<const source_text::Text>& source, Origins* origins)
      : dialect_(dialect),
        keywords_(dialect.dictionary),
        result_{TokenList(dialect.dictionary.func, source), Variables(source)},
        origins_(origins),
        source_(source->view()) {
    // A statement takes a few bytes of tokens; room never used costs nothing.
    result_.lexems.reserve(source->view().size() / 2 + 16);
  }

  // The line of the statement that `process` takes next; only with origins.
  void at_line(std::size_t line) { line_ = line; }
  Outcome process(const Segment& segment);
  LexResult take() { return std::move(result_); }
  const Variables& variables() const { return result_.variables; }

 private:
  bool passed_over(std::string_view command_word) const {
    return dialect_.passes_over_blank_or_hash && (command_word.empty() || command_word.front() == '#');
  }
  void note_token() {
    if (origins_ != nullptr) {
      origins_->lines.push_back(line_);
    }
  }
  bool value_text(const Segment& segment, std::string_view command_word, std::string_view& value);
  bool has_quote(const Segment& segment, std::string_view value, std::string_view& inner) const;
  void add_value_token(const Segment& segment, std::string_view value, bool built, Role role);
  void add_undefined(std::string_view value, bool built, Role role);
  void declare(const Keyword& declaration, const Segment& segment);
  void expect_more(const char* at);
  void plus_pair(const Words& words);

  const Dialect& dialect_;
  const KeywordIndex keywords_;
  LexResult result_;
  Origins* origins_;
  std::size_t line_ = 0;
  // Reused from segment to segment: most statements then allocate nothing.
  std::string value_;
  std::string scratch_;
  std::string_view source_;
  std::size_t next_estimate_ = 1024;  // the table's size at which to estimate again
};

// The segment with every occurrence of the command word made one space,
// left-trimmed: the rest of the statement after its command word. A view of
// the segment when the word does not come again, which is the rule; else
// built in value_ (true).
bool Lexing::value_text(const Segment& segment, std::string_view command_word, std::string_view& value) {
  std::string_view from = segment.text;
  if (!command_word.empty()) {
    // The word's first occurrence is the word itself: only white space stands before it.
    const auto after = static_cast<std::size_t>(command_word.data() + command_word.size() - segment.text.data());
    from = segment.text.substr(after);
    const bool again = segment.window != nullptr
                           ? scan::occurs(*segment.window, after, segment.text.size(), command_word)
                           : text::find(from, command_word) != std::string_view::npos;
    if (!again) {
      value = text::left_trim(from);
      return false;
    }
  }
  value_.clear();
  text::replace_all_into(value_, from, command_word, " ");
  value_.erase(0, value_.size() - text::left_trim(value_).size());
  value = value_;
  return true;
}

// Whether the value text, a view that runs to the end of the segment, holds
// a double quote; a text in quotes and nothing else becomes `inner`.
bool Lexing::has_quote(const Segment& segment, std::string_view value, std::string_view& inner) const {
  if (segment.window == nullptr) {
    return value.find('"') != std::string_view::npos;
  }
  const auto from = static_cast<std::size_t>(value.data() - segment.text.data());
  const std::size_t end = segment.text.size();
  const std::uint64_t quotes = segment.window->masks.quotes & scan::below(end) & ~scan::below(from);
  if (end - from >= 2 && quotes == ((std::uint64_t{1} << from) | (std::uint64_t{1} << (end - 1)))) {
    inner = value.substr(1, value.size() - 2);
  }
  return quotes != 0;
}

void Lexing::add_value_token(const Segment& segment, std::string_view value, bool built, Role role) {
  TokenList& lexems = result_.lexems;
  Kind kind = Kind::undefined;
  std::string_view inner;
  if (built ? value.find('"') != std::string_view::npos : has_quote(segment, value, inner)) {
    if (built) {
      std::erase(value_, '"');  // in place: the value may be most of a huge file
      value = value_;
    } else if (inner.data() != nullptr) {
      value = inner;
    } else {
      value = unquoted(value, value_);
      built = value.data() == value_.data();
    }
    if (text::left_trim(value).empty()) {
      return;
    }
    kind = Kind::string;
  } else if (value.empty()) {
    return;
  } else if (may_be_number(value)) {
    if (!whole_number::is_normal_decimal(value)) {
      if (auto number = whole_number::read_decimal(value)) {
        lexems.add_built(Kind::number, std::move(*number));
        note_token();
      } else {
        add_undefined(value, built, role);
      }
      return;
    }
    kind = Kind::number;
  } else {
    add_undefined(value, built, role);
    return;
  }
  if (built) {
    lexems.add_built(kind, std::move(value_));
  } else {
    lexems.add_value(kind, value);
  }
  note_token();
}

// The executor then finds the variable that a LOG names without a lookup.
void Lexing::add_undefined(std::string_view value, bool built, Role role) {
  const Variables::Index entry = role == Role::log ? result_.variables.index_of(value) : Variables::none;
  if (built) {
    result_.lexems.add_built(Kind::undefined, std::move(value_), entry);
  } else {
    result_.lexems.add_value(Kind::undefined, value, entry);
  }
  note_token();
}

void Lexing::declare(const Keyword& declaration, const Segment& segment) {
  const Words& words = segment.words;
  if (words.count < 3) {
    throw LexError("a " + std::string(declaration.word) + " declaration needs a name and 'equ'");
  }
  if (!text::same_short(words.word[2], "equ")) {
    return;
  }
  if (words.count < 4) {
    throw LexError("a " + std::string(declaration.word) + " declaration needs a value after 'equ'");
  }
  const std::string_view value = words.word[3];
  const Variable variable{segment.quote_free(value) ? value : unquoted(value, scratch_), declaration.tag};
  Variables& variables = result_.variables;
  const std::string_view name = words.word[1];
  variables.assign(name, segment.name_hash ? *segment.name_hash : Variables::hash_of(name), variable);
  if (variables.size() >= next_estimate_) {
    expect_more(words.word[1].data());
  }
}

// A script that declares names at a steady rate would have its table
// rebuilt at every doubling: the rate so far tells how many are coming,
// and the table takes room for them at once, up to eight times its size.
void Lexing::expect_more(const char* at) {
  const std::size_t names = result_.variables.size();
  next_estimate_ = 2 * names;
  const auto read = static_cast<std::size_t>(at - source_.data()) + 1;
  const double expected = static_cast<double>(names) * static_cast<double>(source_.size()) / static_cast<double>(read);
  result_.variables.reserve(static_cast<std::size_t>(std::min(expected, 8.0 * static_cast<double>(names))));
}

// Two known names with a spaced "+" between them store the bare number 123
// under the names joined by "+".
void Lexing::plus_pair(const Words& words) {
  if (words.count < 4 || !text::same_short(words.word[2], "+")) {
    return;
  }
  Variables& variables = result_.variables;
  if (!variables.contains(words.word[1]) || !variables.contains(words.word[3])) {
    return;
  }
  scratch_.assign(words.word[1]);
  scratch_ += '+';
  scratch_ += words.word[3];
  variables.assign(scratch_, Entry{});
  console::print("123");
}

Lexing::Outcome Lexing::process(const Segment& segment) {
  const std::string_view command_word = text::left_trim(segment.words.word[0]);
  const auto index = keywords_.find(command_word);
  if (index) {
    result_.lexems.add_command(*index);
    note_token();
  } else if (!passed_over(command_word)) {
    console::print("Command " + std::string(command_word) + " not found!");
    return Outcome::rejected;
  }
  // A command word passed over does nothing more, like an inert keyword.
  const Keyword* keyword = index ? &dialect_.dictionary.func[*index] : nullptr;
  const Role role = keyword ? keyword->role : Role::inert;
  std::string_view value;
  const bool built = value_text(segment, command_word, value);
  add_value_token(segment, value, built, role);
  if (role == Role::declaration) {
    declare(*keyword, segment);
  }
  if (dialect_.plus_pair) {
    plus_pair(segment.words);
  }
  return role == Role::ending ? Outcome::ended : Outcome::go_on;
}

// The next segment from `at` on: through its window when the segment and
// its ";" fit in one, else by searching. False for the last segment, which
// no ";" ends.
bool next_segment(const char* at, const char* end, scan::Blocks& blocks, Segment& segment, scan::Window& window) {
  window = blocks.window(at);
  if (window.masks.semicolons != 0) {
    const auto size = static_cast<std::size_t>(std::countr_zero(window.masks.semicolons));
    segment.text = std::string_view(at, size);
    segment.words = split_words(window, size);
    segment.window = &window;
    return true;
  }
  const std::string_view rest(at, static_cast<std::size_t>(end - at));
  const std::size_t semicolon = rest.find(';');
  segment.text = rest.substr(0, semicolon);
  segment.words = split_words(segment.text);
  segment.window = nullptr;
  return semicolon != std::string_view::npos;
}

// Cuts the segments a few ahead of the lexer, which gives the slot that a
// declaration will need in the variable table time to arrive from memory:
// in a table of a million names nearly every one is a cache miss.
class Segments {
 public:
  Segments(std::string_view source, const Variables& variables)
      : at_(text::left_trim(source).data()), end_(source.data() + source.size()), blocks_(source),
        variables_(variables) {}

  // The next segment, or null after the last; valid until the next call.
  const Segment* next() {
    while (queued_ < ahead && !cut_all_) {
      cut(ring_[(first_ + queued_) % ahead]);
      ++queued_;
    }
    if (queued_ == 0) {
      return nullptr;
    }
    const Segment* segment = &ring_[first_].segment;
    first_ = (first_ + 1) % ahead;
    --queued_;
    return segment;
  }

 private:
  static constexpr std::size_t ahead = 8;
  struct Cut {
    Segment segment;
    scan::Window window;
  };

  void cut(Cut& cut) {
    Segment& segment = cut.segment;
    cut_all_ = !next_segment(at_, end_, blocks_, segment, cut.window);
    at_ += segment.text.size() + 1;
    segment.name_hash.reset();
    if (segment.words.count == 4 && text::same_short(segment.words.word[2], "equ")) {
      segment.name_hash = Variables::hash_of(segment.words.word[1]);
      variables_.prefetch(*segment.name_hash);
    }
  }

  const char* at_;
  const char* const end_;
  scan::Blocks blocks_;
  const Variables& variables_;
  std::array<Cut, ahead> ring_{};
  std::size_t first_ = 0;
  std::size_t queued_ = 0;
  bool cut_all_ = false;
};

std::optional<LexResult> lex_source(const Dialect& dialect, const std::shared_ptr<const source_text::Text>& text,
                                    Origins* origins) {
  const std::string_view source = text->view();
  Lexing lexing(dialect, text, origins);
  LineCounter lines(source);
  Segments segments(source, lexing.variables());
  while (const Segment* segment = segments.next()) {
    if (skipped(dialect.skip, segment->text)) {
      continue;
    }
    if (origins != nullptr) {
      lexing.at_line(lines.line_of(text::left_trim(segment->text).data()));
    }
    switch (lexing.process(*segment)) {
      case Lexing::Outcome::ended:
        return lexing.take();
      case Lexing::Outcome::rejected:
        return std::nullopt;
      case Lexing::Outcome::go_on:
        break;
    }
  }
  if (dialect.running_out_prints_123) {
    console::print("123");
  }
  if (origins != nullptr) {
    origins->ran_out_at = last_line(source);
  }
  return std::nullopt;
}

}  // namespace

std::string Origins::where(std::size_t line, std::string_view what) const {
  return file + ":" + std::to_string(line) + ": " + std::string(what);
}

std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source, Origins* origins) {
  std::unique_ptr<char[]> bytes(new char[source.size()]);  // the web build's library has no make_unique_for_overwrite
  std::copy(source.begin(), source.end(), bytes.get());
  return lex_source(dialect, std::make_shared<const source_text::Text>(std::move(bytes), 0, source.size()), origins);
}

std::optional<LexResult> Lexer(const Dialect& dialect, const std::string& path, Origins* origins) {
  if (origins != nullptr) {
    origins->file = path;
  }
  return lex_source(dialect, std::make_shared<const source_text::Text>(source_text::read_text(path)), origins);
}

}  // namespace semicolon
