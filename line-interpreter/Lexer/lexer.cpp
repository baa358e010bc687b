#include "lexer.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "console.hpp"
#include "other_dialect.hpp"
#include "scan.hpp"
#include "libs/library.hpp"
#include "text.hpp"

namespace line {

namespace {

struct DeclarationWord {
  std::string_view word;
  WordId kind;
  Tag tag;
};
constexpr std::array<DeclarationWord, 3> var_types = {{
    {"_str", string_kind, Tag::str},
    {"_int", integer_kind, Tag::integer},
    {"_float", float_kind, Tag::floating},
}};

const DeclarationWord* find_declaration_word(std::string_view word) {
  for (const auto& declaration : var_types) {
    if (declaration.word == word) {
      return &declaration;
    }
  }
  return nullptr;
}

// The first words of a line as the lexer cuts them: "(" counts as a space,
// ")" vanishes, and the line is split at single spaces. Only as many words
// as the caller needs are cut, so most lines cost one short scan. A word is
// a slice of the line unless a ")" stands inside it; then it is its pieces
// joined, which the words point into, so the words never move.
struct LineWords {
  LineWords() = default;
  LineWords(const LineWords&) = delete;
  LineWords& operator=(const LineWords&) = delete;
  ~LineWords() = default;

  std::array<std::string_view, 4> words;
  std::array<std::string, 4> joined;
  std::size_t count = 1;  // words cut, at most the number wanted

  bool has(std::size_t n) const { return count >= n; }
  // Adds a piece to the last word; `pieces` it has so far.
  void add_piece(std::string_view piece, std::size_t pieces) {
    const std::size_t last = count - 1;
    if (pieces == 0) {
      words[last] = piece;
      return;
    }
    if (pieces == 1) {
      joined[last] = words[last];
    }
    joined[last].append(piece);
    words[last] = joined[last];
  }
};

// Only `func` lines and declarations look past their first word.
bool needs_more_words(std::string_view command) {
  return command == "func" || find_declaration_word(command) != nullptr;
}

// Into `cut`, which is fresh.
void cut_words(std::string_view line, std::size_t wanted, LineWords& cut) {
  std::size_t pos = 0;
  std::size_t pieces = 0;  // of the last word
  while (pos < line.size()) {
    const std::size_t special = scan::find_space_or_paren(line, pos);
    const std::size_t end = special == std::string_view::npos ? line.size() : special;
    cut.add_piece(line.substr(pos, end - pos), pieces++);
    if (special == std::string_view::npos) {
      break;
    }
    pos = special + 1;
    if (line[special] == ')') {
      continue;
    }
    if (cut.count == wanted) {
      break;
    }
    ++cut.count;
    pieces = 0;
  }
}

// The first word as cut_words cuts it: a slice of the line unless a ")"
// stands inside it, which it then drops.
std::string_view first_word(std::string_view line, std::string& scratch) {
  const std::size_t special = scan::find_space_or_paren(line, 0);
  if (special == std::string_view::npos || line[special] != ')') {
    return line.substr(0, special);
  }
  LineWords cut;
  cut_words(line, 1, cut);
  scratch = cut.words[0];
  return scratch;
}

// Whether the bytes of `part` lie inside `line`.
bool is_slice_of(std::string_view line, std::string_view part) {
  const std::less<const char*> before;
  return !before(part.data(), line.data()) && !before(line.data() + line.size(), part.data() + part.size());
}

// The pieces of the line that the value text is made of, in order: the
// parts between occurrences of the command word, left-trimmed as one text,
// then cut at the parentheses. One scan finds both: it stops at every byte
// that may begin an occurrence, and only there looks for the next one. A
// command word that the lexer sliced out of the line is its first
// occurrence, since only white space stands before it. Occurrences of a
// UTF-8 word begin and end on character boundaries, so trimming stretch by
// stretch trims the joined text.
template <class Visit>
void for_each_value_piece(std::string_view line, std::string_view command, Visit visit) {
  constexpr std::size_t npos = std::string_view::npos;
  bool trimming = true;
  const auto stretch = [&](std::size_t from, std::size_t to) {
    std::string_view text = line.substr(from, to - from);
    if (trimming) {
      text = text::left_trim(text);
      trimming = text.empty();
    }
    if (!text.empty()) {
      visit(text);
    }
  };
  char mark = command.empty() ? '(' : command.front();
  bool looked = !command.empty() && is_slice_of(line, command);
  std::size_t occurrence = looked ? static_cast<std::size_t>(command.data() - line.data()) : npos;
  std::size_t start = 0;
  for (std::size_t at = scan::find_paren_or(line, 0, mark); at != npos; at = scan::find_paren_or(line, at + 1, mark)) {
    if ((line[at] | 1) == ')') {
      stretch(start, at);
      trimming = false;
      start = at + 1;
      continue;
    }
    if (!looked || occurrence < at) {
      occurrence = text::find(line, command, at);
      looked = true;
      if (occurrence == npos) {
        mark = '(';  // none further: parentheses alone
      }
    }
    if (occurrence == at) {
      stretch(start, at);
      start = at + command.size();
      at = start - 1;
    }
  }
  stretch(start, line.size());
}

// The known words of a run: the nine built-in command words, and what its
// `func` and `use` lines add. Adding a word again changes nothing.
class KnownWords {
 public:
  explicit KnownWords(Words& words) : words_(words) {}

  // The word's number, or no_word.
  WordId find(std::string_view word) const {
    if (const WordId builtin = builtin_command(word); builtin != no_word) {
      return builtin;
    }
    if (added_.empty()) {
      return no_word;
    }
    const auto number = words_.find(word);
    return number && added_.contains(*number) ? *number : no_word;
  }
  WordId add(std::string_view word) {
    const WordId number = words_.intern(word);
    added_.insert(number);
    return number;
  }

 private:
  Words& words_;
  std::unordered_set<WordId> added_;
};

// An included file that yields no program fails the including run, which
// names the file and why.
[[noreturn]] void throw_no_program(const std::string& path, bool ran_out) {
  throw LexError("'" + path + "' holds no program: " +
                 (ran_out ? "it has no end line" : "its lexing stops at a word it does not know"));
}

// One lexing run over a list of lines.
class Run {
 public:
  Run(RunContext& context, IncludedFiles& included, int include_depth)
      : context_(context), included_(included), include_depth_(include_depth), reporting_(context.diagnostics.wanted()) {
    result_.used_libs.assign(libs::all().size(), false);
  }

  std::optional<LexResult> lex(const Lines& strings) {
    Outcome outcome = Outcome::no_program;
    strings.for_each([&](std::string_view line) {
      outcome = lex_line(line);
      return outcome == Outcome::next;
    });
    if (outcome != Outcome::end) {
      context_.ran_out = outcome == Outcome::next;
      return std::nullopt;
    }
    store_pending();
    return std::move(result_);
  }

 private:
  enum class Outcome { next, end, no_program };

  Outcome lex_line(std::string_view line) {
    if (line.empty() || line.front() == '#') {
      return Outcome::next;
    }
    const std::string_view command = text::left_trim(first_word(line, scratch_));
    if (!needs_more_words(command)) {
      static const LineWords first_word_only;
      return lex_reporting(line, first_word_only, command);
    }
    LineWords cut;
    cut_words(line, cut.words.size(), cut);
    return lex_reporting(line, cut, text::left_trim(cut.words[0]));
  }

  // A failing line fails the run and every run around it; the innermost
  // line that failed is the one reported.
  Outcome lex_reporting(std::string_view line, const LineWords& cut, std::string_view command) {
    try {
      return lex_statement(line, cut, command);
    } catch (const ReportedLexError&) {
      throw;
    } catch (const Failure& failure) {
      context_.report(line, command, failure.what());
      throw ReportedLexError(failure.what());
    }
  }

  Outcome lex_statement(std::string_view line, const LineWords& cut, std::string_view command) {
    const DeclarationWord* declaration = find_declaration_word(command);
    if (const WordId known = known_.find(command); known != no_word) {
      // The empty word does nothing, and nothing reads its value text.
      const std::string_view value =
          known == empty_word ? line.substr(0, 0) : value_text(line, command, context_.texts);
      append(known, value);
      handle_command(line, cut, known, value);
      if (known == empty_word && !recording_) {
        report_indented(line);
      }
    } else if (declaration != nullptr) {
      if (!cut.has(2)) {
        throw LexError("a declaration needs a name");
      }
      append(declaration->kind, slice_or_kept(line, cut.words[1]));
      initialise_variable(line, cut, *declaration);
    } else {
      console::print("Function " + std::string(command) + " not found!");
      report_unknown(line, command);
      return Outcome::no_program;
    }
    return command == "end" ? Outcome::end : Outcome::next;
  }

  void append(WordId word, std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw LimitError("a line of 4 GiB or more");
    }
    result_.lexems.push_back(Statement{text.data(), static_cast<std::uint32_t>(text.size()), word});
  }

  // The not-found message ends the run; -W adds its place, and a hint when
  // the line reads as the other dialect.
  void report_unknown(std::string_view line, std::string_view command) {
    if (!reporting_) {
      return;
    }
    context_.report(line, command, "not a known command word here, so lexing stops and nothing runs");
    if (other_dialect::looks_semicolon(line, command)) {
      context_.report(line, "hint", other_dialect::semicolon_hint);
    }
  }

  // Inlined into every line's lexing (the log row: 1.06x out of line).
  [[gnu::always_inline]] void handle_command(std::string_view line, const LineWords& cut, WordId command,
                                             std::string_view value) {
    if (command == include_word) {
      include(value);
    }
    if (command == use_word) {
      use_library(line, value);
    }
    if (command == func_word) {
      start_recording(cut);
    }
    if (recording_) {
      record(text::left_trim(line));
    }
    if (command == close_word) {
      recording_ = false;
    }
  }

  // A line led by a space has the empty command word, which does nothing:
  // only in a function body is it recorded to run at a call.
  void report_indented(std::string_view line) {
    if (!reporting_) {
      return;
    }
    const std::string_view rest = text::left_trim(line);
    if (!rest.empty()) {
      context_.report(line, rest.substr(0, scan::find_space_or_paren(rest, 0)),
                      "a line led by a space does nothing outside a function body");
    }
  }

  // `_include` lexes the named file as a run of its own, one level deeper,
  // there and then; a file that holds no program fails the run.
  // The runs nest on the C stack, which the bound on inclusion keeps small:
  // at the bound some 160 KiB in an optimised build, 1 MiB with sanitizers.
  void include(std::string_view value) {
    if (include_depth_ + 1 > Limits::max_include_depth) {
      throw LexError("inclusion nested too deep");
    }
    context_.call_hook();
    ++context_.includes;
    const std::string path = text::remove_chars(value, "\"");
    const std::string_view text = context_.texts.file(path);
    if (const LexResult* kept = included_.find(text)) {
      add_included(*kept, kept->variables);
      return;
    }
    const std::uint64_t includes_before = context_.includes;
    const std::uint64_t generation_before = context_.recording.generation;
    std::optional<LexResult> nested =
        Run(context_, included_, include_depth_ + 1).lex(Lines(text::left_trim(text)));
    if (!nested) {
      throw_no_program(path, context_.ran_out);
    }
    if (context_.includes != includes_before || context_.recording.generation != generation_before) {
      add_included(*nested, std::move(nested->variables));
      return;
    }
    const LexResult& kept = included_.keep(text, std::move(*nested));
    add_included(kept, kept.variables);
  }

  // The included statements stand in front of everything collected before
  // them, and the including run's variables win.
  void add_included(const LexResult& nested, Variables variables) {
    store_pending();
    result_.variables.merge_missing(std::move(variables));
    result_.lexems.prepend(nested.lexems);
  }

  void use_library(std::string_view line, std::string_view value) {
    const std::string name = text::remove_chars(value, "[\"] ");
    bool found = false;
    for (libs::Library* library : libs::all()) {
      if (library->name() == name) {
        for (const std::string_view word : library->commands()) {
          known_.add(word);
        }
        result_.used_libs[library->slot()] = true;
        found = true;
      }
    }
    if (!found) {
      report_no_library(line, name);
    }
  }

  void report_no_library(std::string_view line, const std::string& name) {
    if (reporting_) {
      context_.report(line, "use", "no library is named '" + name + "', so nothing is switched on");
    }
  }

  void start_recording(const LineWords& cut) {
    if (!cut.has(2)) {
      throw LexError("a function needs a name");
    }
    RecordingState& state = context_.recording;
    state.function = known_.add(cut.words[1]);
    state.commands = std::make_shared<Recording>();
    ++state.generation;
    recording_ = true;
  }

  void record(std::string_view line) {
    RecordingState& state = context_.recording;
    if (!recorded_generation_ || *recorded_generation_ != state.generation) {
      // First line into this list from this run: the table maps the name to it.
      result_.user_functions.insert_or_assign(state.function, state.commands);
      recorded_generation_ = state.generation;
    }
    state.commands->lines.push_back(line);
  }

  // `_T name equ X`: a `_str` stores X as a text. An `_int` or `_float`
  // stores the arithmetic value of X when X holds a byte that no word
  // holds (a sign, a point, a quote), and X as a text otherwise. Either way
  // X is taken without its double quotes, and a later initialiser of the
  // name wins.
  void initialise_variable(std::string_view line, const LineWords& cut, const DeclarationWord& declaration) {
    if (!cut.has(3)) {
      throw LexError("a declaration needs a third word");
    }
    if (cut.words[2] != "equ") {
      report_no_equ(line, declaration.word, cut.words[2]);
      return;
    }
    if (!cut.has(4)) {
      throw LexError("an initialiser needs a value");
    }
    const Variables::Name name = result_.variables.prefetch(slice_or_kept(line, cut.words[1]));
    const std::string_view initialiser = cut.words[3];
    if (reporting_) {
      report_rest(line, declaration.word, initialiser);
    }
    std::string unquoted;  // made only for an initialiser that holds a quote
    const bool quoted = initialiser.find('"') != std::string_view::npos;
    if (quoted) {
      unquoted = text::remove_chars(initialiser, "\"");
    }
    const std::string_view text = quoted ? std::string_view(unquoted) : initialiser;
    const bool evaluated = declaration.tag != Tag::str && text::has_non_word_char(initialiser);
    Value value = evaluated ? Value{context_.evaluate(text)} : Value{quoted ? std::move(unquoted) : std::string(text)};
    store_pending();
    pending_.emplace(Pending{name, std::move(value), declaration.tag});
  }

  // The value is the fourth word alone: what follows it on the line, such
  // as the second word of a quoted text, is dropped.
  // Out of line: inlined, it costs the declarations row 1.3% more instructions.
  [[gnu::noinline]] void report_rest(std::string_view line, std::string_view word, std::string_view value) {
    if (!is_slice_of(line, value)) {
      return;  // a word joined around a ")" ends no later than the line
    }
    const std::string_view rest =
        text::left_trim(line.substr(static_cast<std::size_t>(value.data() + value.size() - line.data())));
    if (rest.find_first_not_of(") ") != std::string_view::npos) {
      context_.report(line, word, "its value is the fourth word alone: '" + std::string(rest) + "' after it is dropped");
    }
  }

  void report_no_equ(std::string_view line, std::string_view word, std::string_view third) {
    if (reporting_) {
      context_.report(line, word, "declares nothing: its third word is '" + std::string(third) + "', not equ");
    }
  }

  // The variables take the last initialiser once the next one comes, or an
  // include, or the end (the declarations row: 1.15x).
  void store_pending() {
    if (pending_) {
      result_.variables.assign(pending_->name, std::move(pending_->value), pending_->tag);
      pending_.reset();
    }
  }

  // A name as a slice of its line where the same bytes stand in it.
  std::string_view slice_or_kept(std::string_view line, std::string_view name) {
    if (is_slice_of(line, name)) {
      return name;
    }
    const std::size_t at = line.find(name);
    return at != std::string_view::npos ? line.substr(at, name.size()) : context_.texts.keep_for(line, name);
  }

  RunContext& context_;
  IncludedFiles& included_;
  const int include_depth_;
  const bool reporting_;  // whether -W reports are wanted, asked once for the run
  LexResult result_;
  KnownWords known_{context_.words};
  bool recording_ = false;
  std::optional<std::uint64_t> recorded_generation_;
  std::string scratch_;  // the first word of a line, when it is no slice
  struct Pending {
    Variables::Name name;
    Value value;
    Tag tag;
  };
  std::optional<Pending> pending_;  // the last initialiser, not yet stored
};

}  // namespace

const LexResult* IncludedFiles::find(std::string_view text) const {
  const auto kept = by_text_.find(text.data());
  return kept != by_text_.end() && kept->second.size == text.size() ? &kept->second.result : nullptr;
}

const LexResult& IncludedFiles::keep(std::string_view text, LexResult result) {
  Kept& kept = by_text_.insert_or_assign(text.data(), Kept{text.size(), std::move(result)}).first->second;
  return kept.result;
}

std::string_view value_text(std::string_view line, std::string_view command, TextStore& store) {
  // The usual line: the word at its start, then "(" and the value and ")"
  // at its end, the value holding no parenthesis and no byte that could
  // begin the word. The rule then finds no other occurrence, nothing to
  // trim before the "(", and the value as the one piece.
  const std::size_t word = command.size();
  if (word != 0 && command.data() == line.data() && line.size() > word + 2 && line[word] == '(' &&
      line.back() == ')') {
    const std::string_view inside = line.substr(word + 1, line.size() - word - 2);
    if (scan::find_paren_or(inside, 0, command.front()) == std::string_view::npos) {
      return inside;
    }
  }
  return value_text_by_rule(line, command, store);
}

std::string_view value_text_by_rule(std::string_view line, std::string_view command, TextStore& store) {
  std::string_view first = line.substr(line.size());  // an empty value is still a place in the line
  std::size_t pieces = 0;
  for_each_value_piece(line, command, [&](std::string_view piece) {
    if (pieces++ == 0) {
      first = piece;
    }
  });
  if (pieces <= 1) {
    return first;  // a slice of the line
  }
  std::string joined;
  joined.reserve(line.size());
  for_each_value_piece(line, command, [&](std::string_view piece) { joined.append(piece); });
  return store.keep_for(line, joined);
}

Lines Lexer::open_file(const std::string& file) { return Lines(text::left_trim(context_.texts.file(file))); }

std::optional<LexResult> Lexer::lex(const Lines& lines) { return Run(context_, included_, 0).lex(lines); }

}  // namespace line
