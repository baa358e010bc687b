#include "import_func.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "console.hpp"
#include "other_dialect.hpp"
#include "scan.hpp"
#include "text.hpp"
#include "whole_number.hpp"

namespace semicolon {

namespace {

// How each keyword set tells a comment: the full set skips a segment that
// is empty or begins with "#"; the core set one that is empty or has "/" as
// its first or second character (a character, not a byte). The segment is
// taken untrimmed, so a sign after a line feed or a space makes no comment:
// in the full set such a statement's command word, empty or "#...", is then
// passed over (Lexing::passed_over), and the rest of it still makes a value
// token.
bool is_comment(SkipRule rule, std::string_view segment) {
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

// Lines and columns (in bytes) of places in the source met front to back,
// counted on the way, so that the whole text is counted once.
class LineCounter {
 public:
  struct Place {
    std::uint32_t line;
    std::uint32_t column;
  };

  explicit LineCounter(std::string_view source) : source_(source) {}

  // Lines and columns past the 32-bit range all count as the last one in it.
  Place place_at(const char* place) {
    const auto offset = static_cast<std::size_t>(place - source_.data());
    const std::string_view stretch = source_.substr(counted_, offset - counted_);
    line_ += static_cast<std::size_t>(std::count(stretch.begin(), stretch.end(), '\n'));
    if (const std::size_t feed = stretch.rfind('\n'); feed != std::string_view::npos) {
      line_start_ = counted_ + feed + 1;
    }
    counted_ = offset;
    return {narrow(line_), narrow(offset - line_start_ + 1)};
  }

 private:
  static std::uint32_t narrow(std::size_t n) { return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX)); }

  std::string_view source_;
  std::size_t counted_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
};

// The first row of the table that spells the word exactly, or none.
const Keyword* find_keyword(const Dictionary& dictionary, std::string_view word) {
  for (const Keyword& row : dictionary.func) {
    if (text::same_short(row.word, word)) {
      return &row;
    }
  }
  return nullptr;
}

class Lexing {
 public:
  enum class Outcome { go_on, ended, rejected };

  using Segment = scan::Segment;
  using Words = scan::Words;

  Lexing(const Dialect& dialect, std::shared_ptr<const source_text::Text> source, std::string file,
         Diagnostics& diagnostics)
      : dialect_(dialect),
        diagnostics_(diagnostics),
        lines_(source->view()),
        counting_lines_(diagnostics.wanted()) {
    // Tokens take a few bytes for each statement of a few bytes or more:
    // room for the source's size is mapped once, on large pages.
    result_.lexems.tokens.reserve(source->view().size());
    result_.variables = Variables(source);
    result_.lexems.source = std::move(source);
    result_.lexems.file = std::move(file);
  }

  Outcome process(const Segment& segment);
  LexResult take() {
    store_pending();
    return std::move(result_);
  }
  // The statement of `segment`, the one being lexed, when lines are counted.
  Stop stop(const Segment& segment) const { return Stop{line_, column_, std::string(command_word(segment))}; }

 private:
  static std::string_view command_word(const Segment& segment) { return text::left_trim(segment.words.word[0]); }
  // An empty command word, or one that begins with "#", makes no command
  // token in the full set, and no message.
  bool passed_over(std::string_view command_word) const {
    return dialect_.passes_over_blank_or_hash && (command_word.empty() || command_word.front() == '#');
  }
  void add(Kind kind, std::string_view text, bool built);
  bool value_text(const Segment& segment, std::string_view command_word, std::string_view& value);
  void add_value_token(const Segment& segment, std::string_view value, bool built);
  void declare(const Keyword& declaration, const Segment& segment);
  void report_rest(const Segment& segment, const Keyword& declaration, std::string_view value);
  void plus_pair(const Words& words);
  void report(std::string_view subject, std::string_view reason) {
    diagnostics_.report(Position{result_.lexems.file, line_, column_}, subject, reason);
  }
  void report_rejected(std::string_view command_word);
  void hint_missing_semicolon(const Segment& segment, const Keyword& keyword);
  void store_pending();

  const Dialect& dialect_;
  Diagnostics& diagnostics_;
  LexResult result_;
  LineCounter lines_;
  const bool counting_lines_;  // only for reports
  std::uint32_t line_ = 0;     // the line of the statement being lexed, when counted
  std::uint32_t column_ = 0;   // and its column
  // Reused from segment to segment: most statements then allocate nothing.
  std::string value_;
  std::string scratch_;
  struct Pending {
    Variables::Name name;
    Variable variable;
  };
  std::optional<Pending> pending_;  // the last declaration, not yet stored
};

// A text in `value_` (built) is moved to the list's own texts; any other
// lies in the source.
void Lexing::add(Kind kind, std::string_view text, bool built) {
  TokenList& lexems = result_.lexems;
  if (built) {
    text = lexems.built.emplace_back(std::move(value_));
  }
  lexems.tokens.push_back(Token{text, line_, kind, Role::inert, column_});
}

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
    if (!scan::occurs(segment, after, command_word)) {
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

// A value with a double quote is a string, without its quotes; one that
// reads as a whole number is a number in normal form; any other is
// undefined. A string of nothing but white space, or an empty value, makes
// no token.
void Lexing::add_value_token(const Segment& segment, std::string_view value, bool built) {
  if (built ? value.find('"') != std::string_view::npos : scan::holds_quote(segment, value)) {
    if (built) {
      std::erase(value_, '"');  // in place: the value may be most of a huge file
      value = value_;
    } else if (const auto inside = scan::inside_quotes(segment, value)) {
      value = *inside;
    } else {
      value = unquoted(value, value_);
      built = value.data() == value_.data();
    }
    if (!text::left_trim(value).empty()) {
      add(Kind::string, value, built);
    }
    return;
  }
  if (value.empty()) {
    return;
  }
  if (may_be_number(value)) {
    if (whole_number::is_normal_decimal(value)) {
      add(Kind::number, value, built);
      return;
    }
    if (auto number = whole_number::read_decimal(value)) {
      value_ = std::move(*number);
      add(Kind::number, value_, true);
      return;
    }
  }
  add(Kind::undefined, value, built);
}

// A declaration "WORD NAME equ VALUE" stores VALUE's fourth word, without
// its double quotes, under NAME with the row's type tag; its initialiser is
// never evaluated. Another third word declares nothing.
void Lexing::declare(const Keyword& declaration, const Segment& segment) {
  const Words& words = segment.words;
  if (words.count < 3) {
    throw LexError("a " + std::string(declaration.word) + " declaration needs a name and 'equ'");
  }
  if (!text::same_short(words.word[2], "equ")) {
    if (counting_lines_) {
      report(declaration.word, "declares nothing: its third word is '" + std::string(words.word[2]) + "', not equ");
    }
    return;
  }
  if (words.count < 4) {
    throw LexError("a " + std::string(declaration.word) + " declaration needs a value after 'equ'");
  }
  const std::string_view value = words.word[3];
  if (counting_lines_) {
    report_rest(segment, declaration, value);
  }
  const std::string_view unquoted_value = scan::holds_quote(segment, value) ? unquoted(value, scratch_) : value;
  const Variables::Name name = result_.variables.prefetch(words.word[1]);
  store_pending();
  pending_.emplace(Pending{name, Variable{unquoted_value, declaration.tag}});
  if (unquoted_value.data() == scratch_.data()) {
    store_pending();  // scratch_ changes with the next statement
  }
}

// The variables take a declaration once the next one comes, or a lookup,
// or the end (the semicolon declarations row: 1.16x).
void Lexing::store_pending() {
  if (pending_) {
    result_.variables.assign(pending_->name, pending_->variable);
    pending_.reset();
  }
}

// The value is the fourth word alone: what follows it in the statement, such
// as the second word of a quoted text, is dropped.
void Lexing::report_rest(const Segment& segment, const Keyword& declaration, std::string_view value) {
  const auto end = static_cast<std::size_t>(value.data() + value.size() - segment.text.data());
  const std::string_view rest = text::left_trim(segment.text.substr(end));
  if (!rest.empty()) {
    report(declaration.word, "its value is the fourth word alone: '" + std::string(rest.substr(0, rest.find('\n'))) +
                                 "' after it is dropped");
  }
}

// Two known names with a spaced "+" between them store the bare number 123
// under the names joined by "+".
void Lexing::plus_pair(const Words& words) {
  if (words.count < 4 || !text::same_short(words.word[2], "+")) {
    return;
  }
  store_pending();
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

// The not-found message ends lexing; -W adds its place, and a hint when the
// word reads as the other dialect.
void Lexing::report_rejected(std::string_view command_word) {
  if (!counting_lines_) {
    return;
  }
  // A word may span lines; its first line names it on the report's one line.
  const std::string_view first_line = command_word.substr(0, command_word.find('\n'));
  if (first_line.empty()) {
    report("statement", "its command word is empty, which is no keyword, so lexing stops and nothing runs");
  } else {
    report(first_line, "not a keyword, so lexing stops and nothing runs");
  }
  if (other_dialect::looks_line(command_word)) {
    report("hint", other_dialect::line_hint);
  }
}

// A statement runs on to the next ";", across line feeds: one that goes on
// into a line led by a keyword has most likely lost its own ";", and that
// keyword is then part of its value (-W hint).
void Lexing::hint_missing_semicolon(const Segment& segment, const Keyword& keyword) {
  const std::string_view text = text::left_trim(segment.text);  // begins on line_
  std::size_t line = line_;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    ++line;
    std::string_view rest = text.substr(at + 1);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
    const std::string_view word = rest.substr(0, rest.find_first_of(" \t\r\n"));
    if (find_keyword(dialect_.dictionary, word) != nullptr) {
      report("hint", "no ';' ends this " + std::string(keyword.word) + " statement before the " + std::string(word) +
                         " on line " + std::to_string(line) + ", which is then part of it");
      return;
    }
  }
}

Lexing::Outcome Lexing::process(const Segment& segment) {
  const Words& words = segment.words;
  const std::string_view command_word = Lexing::command_word(segment);
  if (counting_lines_) {  // a statement begins at its first character that is not white space
    const LineCounter::Place place = lines_.place_at(text::left_trim(segment.text).data());
    line_ = place.line;
    column_ = place.column;
  }
  const Keyword* keyword = find_keyword(dialect_.dictionary, command_word);
  if (keyword != nullptr) {
    // The word's own place in the source: the list keeps it in a few bytes.
    result_.lexems.tokens.push_back(Token{command_word, line_, Kind::command, keyword->role, column_});
    if (counting_lines_) {
      hint_missing_semicolon(segment, *keyword);
    }
  } else if (!passed_over(command_word)) {
    console::print("Command " + std::string(command_word) + " not found!");
    report_rejected(command_word);
    return Outcome::rejected;
  }
  // A command word passed over does nothing more, like an inert keyword.
  std::string_view value;
  const bool built = value_text(segment, command_word, value);
  add_value_token(segment, value, built);
  const Role role = keyword != nullptr ? keyword->role : Role::inert;
  if (role == Role::declaration) {
    declare(*keyword, segment);
  }
  if (dialect_.plus_pair) {
    plus_pair(words);
  }
  return role == Role::ending ? Outcome::ended : Outcome::go_on;
}

// The left-trimmed source is cut at every ";" into segments, the text after
// the last ";" one more; lexing ends after the statement of an ending
// keyword.
std::optional<LexResult> lex_source(const Dialect& dialect, std::shared_ptr<const source_text::Text> text,
                                    Diagnostics& diagnostics, std::string file, scan::Path path, Stop* stop) {
  const std::string_view source = text->view();
  Lexing lexing(dialect, std::move(text), file, diagnostics);
  scan::Cutter cutter(source, path);
  scan::Segment segment;
  while (cutter.next(segment)) {
    if (is_comment(dialect.skip, segment.text)) {
      continue;
    }
    Lexing::Outcome outcome = Lexing::Outcome::go_on;
    try {
      outcome = lexing.process(segment);
    } catch (const LexError&) {
      if (stop != nullptr) {
        *stop = lexing.stop(segment);
      }
      throw;
    }
    switch (outcome) {
      case Lexing::Outcome::ended:
        return lexing.take();
      case Lexing::Outcome::rejected:
        if (stop != nullptr) {
          *stop = lexing.stop(segment);
        }
        return std::nullopt;
      case Lexing::Outcome::go_on:
        break;
    }
  }
  if (dialect.running_out_prints_123) {
    console::print("123");
  }
  if (!dialect.running_out_report.empty() && diagnostics.wanted()) {
    diagnostics.report(Position{file, last_line(source)}, "end of script", dialect.running_out_report);
  }
  return std::nullopt;
}

}  // namespace

std::size_t last_line(std::string_view source) {
  const std::size_t last = source.find_last_not_of('\n');
  const std::string_view before = source.substr(0, last == std::string_view::npos ? 0 : last);
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

std::string_view type_name(Kind kind) {
  static constexpr std::array<std::string_view, 4> names{"func", "string", "number", "undefined"};
  return names[static_cast<std::size_t>(kind)];
}

std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source, Diagnostics& diagnostics,
                                  std::string file, scan::Path path, Stop* stop) {
  return lex_source(dialect, std::make_shared<const source_text::Text>(source_text::Text::copy_of(source)), diagnostics,
                    std::move(file), path, stop);
}

std::optional<LexResult> lex_text(const Dialect& dialect, std::shared_ptr<const source_text::Text> text,
                                  Diagnostics& diagnostics, std::string file, scan::Path path, Stop* stop) {
  return lex_source(dialect, std::move(text), diagnostics, std::move(file), path, stop);
}

std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source) {
  NullDiagnostics none;
  return lex_text(dialect, source, none);
}

std::optional<LexResult> Lexer(const Dialect& dialect, const std::string& path, Diagnostics& diagnostics) {
  return lex_source(dialect, std::make_shared<const source_text::Text>(source_text::read_text(path)), diagnostics,
                    path, scan::Path::masks, nullptr);
}

}  // namespace semicolon
