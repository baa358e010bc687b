#include "import_func.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "console.hpp"
#include "source_text.hpp"
#include "text.hpp"
#include "whole_number.hpp"

namespace semicolon {

namespace {

// The command word and the three words after it are all that any rule reads,
// so a huge statement is never cut whole.
constexpr std::size_t words_read = 4;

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

// Position of the keyword's row in the table.
std::optional<std::size_t> keyword_index(const Dictionary& dictionary, std::string_view word) {
  const auto found = std::find_if(dictionary.func.begin(), dictionary.func.end(),
                                  [word](const Keyword& keyword) { return keyword.word == word; });
  if (found == dictionary.func.end()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - dictionary.func.begin());
}

// The segment with every occurrence of the command word made one space,
// left-trimmed: the rest of the statement after its command word. Built in
// `value`.
void value_text(std::string_view segment, std::string_view command_word, std::string& value) {
  value.clear();
  text::replace_all_into(value, segment, command_word, " ");
  value.erase(0, value.size() - text::left_trim(value).size());
}

// False when the value text makes no token.
bool add_value_token(TokenList& lexems, std::string& value) {
  if (value.find('"') != std::string::npos) {
    std::erase(value, '"');  // in place: the value may be most of a huge file
    if (text::left_trim(value).empty()) {
      return false;
    }
    lexems.add_string(std::move(value));
    return true;
  }
  if (value.empty()) {
    return false;
  }
  if (auto number = whole_number::read_decimal(value)) {
    lexems.add_number(std::move(*number));
    return true;
  }
  lexems.add_undefined(std::move(value));
  return true;
}

void declare(const Keyword& declaration, const std::vector<std::string_view>& words, Variables& variables) {
  if (words.size() < 3) {
    throw LexError("a " + std::string(declaration.word) + " declaration needs a name and 'equ'");
  }
  if (words[2] != "equ") {
    return;
  }
  if (words.size() < 4) {
    throw LexError("a " + std::string(declaration.word) + " declaration needs a value after 'equ'");
  }
  variables.assign(words[1], Variable{text::remove_chars(words[3], "\""), declaration.tag});
}

// Two known names with a spaced "+" between them store the bare number 123
// under the names joined by "+".
void plus_pair(const std::vector<std::string_view>& words, Variables& variables) {
  if (words.size() < 4 || words[2] != "+" || !variables.contains(words[1]) || !variables.contains(words[3])) {
    return;
  }
  std::string name(words[1]);
  name += '+';
  name += words[3];
  variables.assign(name, Entry{});
  console::print("123");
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

  // The tokens of a script take about as many bytes as its text.
  Lexing(const Dialect& dialect, std::size_t source_size, Origins* origins)
      : dialect_(dialect), result_{TokenList(dialect.dictionary.func), Variables{}}, origins_(origins) {
    result_.lexems.reserve(source_size);
  }

  // The line of the statement that `process` takes next; only with origins.
  void at_line(std::size_t line) { line_ = line; }
  Outcome process(std::string_view segment);
  LexResult take() { return std::move(result_); }

 private:
  bool passed_over(std::string_view command_word) const {
    return dialect_.passes_over_blank_or_hash && (command_word.empty() || command_word.front() == '#');
  }
  void note_token() {
    if (origins_ != nullptr) {
      origins_->lines.push_back(line_);
    }
  }

  const Dialect& dialect_;
  LexResult result_;
  Origins* origins_;
  std::size_t line_ = 0;
  // Reused from segment to segment: most statements then allocate nothing.
  std::vector<std::string_view> words_;
  std::string value_;
};

Lexing::Outcome Lexing::process(std::string_view segment) {
  text::split_spaces_into(words_, segment, words_read);
  const std::string_view command_word = text::left_trim(words_.front());
  const auto index = keyword_index(dialect_.dictionary, command_word);
  if (index) {
    result_.lexems.add_command(*index);
    note_token();
  } else if (!passed_over(command_word)) {
    console::print("Command " + std::string(command_word) + " not found!");
    return Outcome::rejected;
  }
  value_text(segment, command_word, value_);
  if (add_value_token(result_.lexems, value_)) {
    note_token();
  }
  // A command word passed over does nothing more, like an inert keyword.
  const Keyword* keyword = index ? &dialect_.dictionary.func[*index] : nullptr;
  const Role role = keyword ? keyword->role : Role::inert;
  if (role == Role::declaration) {
    declare(*keyword, words_, result_.variables);
  }
  if (dialect_.plus_pair) {
    plus_pair(words_, result_.variables);
  }
  return role == Role::ending ? Outcome::ended : Outcome::go_on;
}

}  // namespace

std::string Origins::where(std::size_t line, std::string_view what) const {
  return file + ":" + std::to_string(line) + ": " + std::string(what);
}

std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source, Origins* origins) {
  Lexing lexing(dialect, source.size(), origins);
  LineCounter lines(source);
  std::string_view rest = text::left_trim(source);
  for (;;) {
    const std::size_t end = rest.find(';');
    const std::string_view segment = rest.substr(0, end);
    if (!skipped(dialect.skip, segment)) {
      if (origins != nullptr) {
        lexing.at_line(lines.line_of(text::left_trim(segment).data()));
      }
      switch (lexing.process(segment)) {
        case Lexing::Outcome::ended:
          return lexing.take();
        case Lexing::Outcome::rejected:
          return std::nullopt;
        case Lexing::Outcome::go_on:
          break;
      }
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  if (dialect.running_out_prints_123) {
    console::print("123");
  }
  if (origins != nullptr) {
    origins->ran_out_at = last_line(source);
  }
  return std::nullopt;
}

std::optional<LexResult> Lexer(const Dialect& dialect, const std::string& path, Origins* origins) {
  if (origins != nullptr) {
    origins->file = path;
  }
  return lex_text(dialect, source_text::read(path), origins);
}

}  // namespace semicolon
