#include "lexer.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "console.hpp"
#include "libs/library.hpp"
#include "source_text.hpp"
#include "text.hpp"

namespace line {

namespace {

// The words every run knows before it reads a line.
constexpr std::array<std::string_view, 9> builtin_words = {"_include", "log", "input", "delete", "func",
                                                           "}",        "",    "end",   "use"};

struct DeclarationWord {
  std::string_view word;
  std::string_view kind;
  std::string_view tag;
};
constexpr std::array<DeclarationWord, 3> var_types = {{
    {"_str", "string", "str"},
    {"_int", "integer", "int"},
    {"_float", "float", "float"},
}};

const DeclarationWord* find_declaration_word(std::string_view word) {
  for (const auto& declaration : var_types) {
    if (declaration.word == word) {
      return &declaration;
    }
  }
  return nullptr;
}

// The user function being recorded: one for the whole process, shared by
// every run. `generation` changes with every `func` line, so that a run can
// tell cheaply whether the list it last recorded into is still current.
struct RecordingState {
  std::string func_name;
  RecordedLines commands;
  std::uint64_t generation = 0;
};

RecordingState& recording_state() {
  static RecordingState state;
  return state;
}

// Stable storage for texts that are not slices of a source line.
class TextArena {
 public:
  std::string_view keep(std::string_view text) {
    if (text.empty()) {
      return {};
    }
    if (text.size() > max_block / 4) {
      return store(std::make_unique<char[]>(text.size()), text);
    }
    if (used_ + text.size() > capacity_) {
      // Blocks start small, since most runs (an included file, a body) keep little.
      capacity_ = std::max(text.size(), std::min(max_block, capacity_ == 0 ? min_block : capacity_ * 2));
      blocks_.push_back(std::make_unique<char[]>(capacity_));
      used_ = 0;
    }
    char* target = blocks_.back().get() + used_;
    std::copy(text.begin(), text.end(), target);
    used_ += text.size();
    return {target, text.size()};
  }

 private:
  static constexpr std::size_t min_block = 256;
  static constexpr std::size_t max_block = 1 << 16;

  std::string_view store(std::unique_ptr<char[]> block, std::string_view text) {
    std::copy(text.begin(), text.end(), block.get());
    std::string_view kept(block.get(), text.size());
    // Keep the current small block last so that small texts go on filling it.
    blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(block));
    return kept;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

// The first words of a line as the lexer cuts them: "(" counts as a space,
// ")" vanishes, and the line is split at single spaces. Only as many words
// as the caller needs are cut, so most lines cost one short scan.
struct LineWords {
  std::array<std::string, 4> words;
  std::size_t count = 1;  // words cut, at most the number wanted

  bool has(std::size_t n) const { return count >= n; }
};

// Only `func` lines and declarations look past their first word.
bool needs_more_words(std::string_view command) {
  return command == "func" || find_declaration_word(command) != nullptr;
}

LineWords cut_words(std::string_view line, std::size_t wanted) {
  LineWords cut;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t special = line.find_first_of(" ()", pos);
    const std::size_t end = special == std::string_view::npos ? line.size() : special;
    cut.words[cut.count - 1].append(line.substr(pos, end - pos));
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
  }
  return cut;
}

// The line without any occurrence of the command word, left-trimmed, without
// parentheses; built in `scratch`, which the caller reuses from line to line.
std::string_view cut_value_text(std::string_view line, std::string_view command, std::string& scratch) {
  scratch.clear();
  text::replace_all_into(scratch, line, command, "");
  const std::size_t start = scratch.size() - text::left_trim(scratch).size();
  const auto kept_end = std::remove_if(scratch.begin() + static_cast<std::ptrdiff_t>(start), scratch.end(),
                                       [](char c) { return c == '(' || c == ')'; });
  scratch.erase(kept_end, scratch.end());
  return std::string_view(scratch).substr(start);
}

bool all_white_space(std::string_view text) { return text::left_trim(text).empty(); }

// The value text as a slice of the line, for the usual shape: white space,
// the command word once, white space, "(", a value without parentheses, ")".
// Other shapes give nothing, and the caller cuts the value the long way.
std::optional<std::string_view> value_slice(std::string_view line, std::string_view command) {
  const std::size_t at = text::find(line, command);
  if (command.empty() || at == std::string_view::npos || !all_white_space(line.substr(0, at))) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(at + command.size());
  if (text::find(rest, command) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view trimmed = text::left_trim(rest);
  if (trimmed.size() < 2 || trimmed.front() != '(' || trimmed.back() != ')') {
    return std::nullopt;
  }
  const std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
  if (inner.find('(') != std::string_view::npos || inner.find(')') != std::string_view::npos) {
    return std::nullopt;
  }
  return inner;
}

void adopt(TextOwners& into, const TextOwners& from) { into.insert(into.end(), from.begin(), from.end()); }

// The known words: the nine built-in ones, and what `func` and `use` lines
// add. Every view stays valid as long as the run's result (static texts, the
// result's arena, a library's own table). Adding a word again changes nothing.
class KnownWords {
 public:
  std::optional<std::string_view> find(std::string_view word) const {
    for (const std::string_view builtin : builtin_words) {
      if (builtin == word) {
        return builtin;
      }
    }
    if (const std::string_view* added = added_.find(word)) {
      return *added;
    }
    return std::nullopt;
  }
  void add(std::string_view word) { added_.assign(word, word); }

 private:
  NameTable<std::string_view> added_;  // each word's stable view, by the word
};

// Statements in program order, in pieces: an include hands its pieces up to
// the including run without copying, and only the caller of get_lexems gets
// them joined, so that deep inclusion copies every statement once.
using Chunks = std::vector<std::vector<Statement>>;

struct Lexed {
  LexResult result;  // everything but the statements
  Chunks chunks;
};

LexResult join(Lexed lexed) {
  std::size_t total = 0;
  for (const auto& chunk : lexed.chunks) {
    total += chunk.size();
  }
  if (lexed.chunks.size() == 1) {
    lexed.result.lexems = std::move(lexed.chunks.front());
    return std::move(lexed.result);
  }
  lexed.result.lexems.reserve(total);
  for (const auto& chunk : lexed.chunks) {
    lexed.result.lexems.insert(lexed.result.lexems.end(), chunk.begin(), chunk.end());
  }
  return std::move(lexed.result);
}

// One lexing run over a list of lines.
class Run {
 public:
  Run(const Lines& strings, Limits& limits, int include_depth)
      : strings_(strings), limits_(limits), include_depth_(include_depth) {
    result_.used_libs.assign(libs::all().size(), false);
    result_.owners = strings.owners;
    result_.owners.push_back(arena_);
    own_.reserve(strings.items.size());  // at most one statement per line
  }

  std::optional<Lexed> lex() {
    const std::size_t count = strings_.items.size();
    for (std::size_t i = 0; i < count; ++i) {
      limits_.spend(Limits::line_work(strings_.items[i]));
      switch (lex_line(strings_.items[i])) {
        case Outcome::next:
          break;
        case Outcome::end:
          return finish();
        case Outcome::no_program:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

 private:
  enum class Outcome { next, end, no_program };

  Outcome lex_line(std::string_view line) {
    if (line.empty() || line.front() == '#') {
      return Outcome::next;
    }
    LineWords cut = cut_words(line, 1);
    if (needs_more_words(text::left_trim(cut.words[0]))) {
      cut = cut_words(line, cut.words.size());
    }
    const std::string_view command = text::left_trim(cut.words[0]);
    if (const auto known = known_.find(command)) {
      const std::string_view value = value_text(line, command);
      append(CommandStatement{*known, value});
      handle_command(line, cut, command, value);
    } else if (const DeclarationWord* declaration = find_declaration_word(command)) {
      if (!cut.has(2)) {
        throw LexError("a declaration needs a name");
      }
      append(Declaration{declaration->kind, arena_->keep(cut.words[1])});
    } else {
      console::print("Function " + std::string(command) + " not found!");
      return Outcome::no_program;
    }
    initialise_variable(cut, command);
    return command == "end" ? Outcome::end : Outcome::next;
  }

  void handle_command(std::string_view line, const LineWords& cut, std::string_view command, std::string_view value) {
    if (command == "_include") {
      include(value);
    }
    if (command == "use") {
      use_library(value);
    }
    if (command == "func") {
      start_recording(cut);
    }
    if (recording_) {
      record(text::left_trim(line));
    }
    if (command == "}") {
      recording_ = false;
    }
  }

  std::string_view value_text(std::string_view line, std::string_view command) {
    if (const auto slice = value_slice(line, command)) {
      return *slice;
    }
    return arena_->keep(cut_value_text(line, command, scratch_));
  }

  void append(Statement statement) {
    if (++statement_count_ > Limits::max_statements) {
      throw LexError("too many statements");
    }
    own_.push_back(statement);
  }

  void include(std::string_view value) {
    if (include_depth_ + 1 > Limits::max_include_depth) {
      throw LexError("inclusion nested too deep");
    }
    const std::string path = text::remove_chars(value, "\"");
    const Lines lines = Lexer::open_file(path);
    limits_.spend_include(path, lines);
    std::optional<Lexed> nested = Run(lines, limits_, include_depth_ + 1).lex();
    if (!nested) {
      throw LexError("an included file holds no program");
    }
    // The including run's entries win.
    result_.variables.merge_missing(std::move(nested->result.variables));
    for (const auto& chunk : nested->chunks) {
      statement_count_ += chunk.size();
    }
    if (statement_count_ > Limits::max_statements) {
      throw LexError("too many statements");
    }
    included_.push_back(std::move(nested->chunks));
    adopt(result_.owners, nested->result.owners);
  }

  void use_library(std::string_view value) {
    const std::string name = text::remove_chars(value, "[\"] ");
    for (libs::Library* library : libs::all()) {
      if (library->name() == name) {
        for (const std::string_view word : library->commands()) {
          known_.add(word);
        }
        result_.used_libs[library->slot()] = true;
      }
    }
  }

  void start_recording(const LineWords& cut) {
    if (!cut.has(2)) {
      throw LexError("a function needs a name");
    }
    RecordingState& state = recording_state();
    state.func_name = cut.words[1];
    state.commands = std::make_shared<Lines>();
    ++state.generation;
    recording_ = true;
    known_.add(arena_->keep(cut.words[1]));
  }

  void record(std::string_view line) {
    RecordingState& state = recording_state();
    if (!recorded_generation_ || *recorded_generation_ != state.generation) {
      // First line into this list from this run: the list must keep this
      // run's buffers alive, and the table must map the name to the list.
      adopt(state.commands->owners, strings_.owners);
      result_.user_functions.assign(state.func_name, state.commands);
      recorded_generation_ = state.generation;
    }
    state.commands->items.push_back(line);
  }

  void initialise_variable(const LineWords& cut, std::string_view command) {
    const DeclarationWord* declaration = find_declaration_word(command);
    if (declaration == nullptr) {
      return;
    }
    if (!cut.has(3)) {
      throw LexError("a declaration needs a third word");
    }
    if (cut.words[2] != "equ") {
      return;
    }
    if (!cut.has(4)) {
      throw LexError("an initialiser needs a value");
    }
    const std::string& initialiser = cut.words[3];
    std::string unquoted = text::remove_chars(initialiser, "\"");
    Variable entry{std::move(unquoted), declaration->tag};
    if (declaration->word != "_str" && text::has_non_word_char(initialiser)) {
      entry.value = arithmetic::evaluate(std::get<std::string>(entry.value), limits_.numbers);
    }
    result_.variables.assign(cut.words[1], std::move(entry));
  }

  // Included statements stand in front of everything collected before them:
  // the last included file first, then this run's own statements.
  Lexed finish() {
    Lexed lexed{std::move(result_), {}};
    for (auto include = included_.rbegin(); include != included_.rend(); ++include) {
      std::move(include->begin(), include->end(), std::back_inserter(lexed.chunks));
    }
    lexed.chunks.push_back(std::move(own_));
    return lexed;
  }

  const Lines& strings_;
  Limits& limits_;
  const int include_depth_;
  std::shared_ptr<TextArena> arena_ = std::make_shared<TextArena>();
  LexResult result_;
  KnownWords known_;
  std::vector<Statement> own_;
  std::vector<Chunks> included_;  // one entry per include, in include order
  std::size_t statement_count_ = 0;
  bool recording_ = false;
  std::optional<std::uint64_t> recorded_generation_;
  std::string scratch_;
};

}  // namespace

Lines Lexer::open_file(const std::string& file) {
  auto source = std::make_shared<const std::string>(source_text::read(file));
  Lines lines;
  std::string_view rest = text::left_trim(*source);
  lines.items = text::split_at(rest, '\n');
  lines.owners.push_back(std::move(source));
  return lines;
}

std::uint64_t Limits::lexing_work(const Lines& lines) {
  std::uint64_t units = 0;
  for (const std::string_view line : lines.items) {
    units += line_work(line);
  }
  return units;
}

std::uint64_t Limits::reading_work(const Lines& lines) {
  std::uint64_t bytes = 0;
  for (const std::string_view line : lines.items) {
    bytes += line.size() + 1;
  }
  return bytes / bytes_per_unit;
}

void Limits::spend_include(std::string_view path, const Lines& lines) {
  if (files_read.contains(path)) {
    spend(include_cost + reading_work(lines));
    return;
  }
  files_read.assign(path, true);
  work_left += lexing_work(lines);  // its own lexing, charged line by line, is free
}

void Limits::spend(std::uint64_t units) {
  if (work_left < units) {
    throw LexError("the program does too much work");
  }
  work_left -= units;
}

std::optional<LexResult> Lexer::get_lexems(const Lines& strings, Limits& limits) {
  std::optional<Lexed> lexed = Run(strings, limits, 0).lex();
  if (!lexed) {
    return std::nullopt;
  }
  return join(std::move(*lexed));
}

}  // namespace line
