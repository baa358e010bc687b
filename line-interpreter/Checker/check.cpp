#include "Checker/check.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "Lexer/arithmetic.hpp"
#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "console.hpp"
#include "text.hpp"

namespace line {

namespace {

// What the walk of the top-level program does for certain. Its variable
// table only loses entries as it runs (input writes existing ones, and a
// function body declares into a table of its own), so a name that lexing
// left out is no variable whenever a statement names it.
class Prediction {
 public:
  Prediction(RunContext& context, const LexResult& program) : context_(context), program_(program) {}

  void statement(const Statement& statement) const;

 private:
  using Handler = void (Prediction::*)(std::string_view value) const;
  struct Rule {
    WordId word;
    Handler handler;
  };

  void log(std::string_view value) const;
  void remove(std::string_view value) const;
  void library_statement(std::string_view word, std::string_view value) const;
  void report(std::string_view value, std::string_view subject, const std::string& reason) const {
    context_.report(value, subject, reason);
  }
  bool is_variable(std::string_view name) const { return program_.variables.contains(name); }

  RunContext& context_;
  const LexResult& program_;
};

void Prediction::statement(const Statement& statement) const {
  static constexpr std::array<Rule, 2> rules{{{log_word, &Prediction::log}, {delete_word, &Prediction::remove}}};
  for (const Rule& rule : rules) {
    if (rule.word == statement.word) {
      (this->*rule.handler)(statement.text());
    }
  }
  library_statement(context_.words.text(statement.word), statement.text());
}

// `log` of a value without a double quote that names no variable: a text
// with a non-word character is evaluated, which is pure, and any other
// text names no variable. Only a text that is no expression at all is
// reported: one whose value fails (1 / 0) is written as an expression.
void Prediction::log(std::string_view value) const {
  if (value.find('"') != std::string_view::npos || is_variable(value)) {
    return;
  }
  const std::string shown(value);
  if (!text::has_non_word_char(value)) {
    report(value, "log",
           "'" + shown + "' is no variable, and no declaration makes it: prints 'Variable " + shown + " not exist!!!'");
    return;
  }
  try {
    context_.evaluate(value);
  } catch (const arithmetic::NotAnExpression& failure) {
    report(value, "log",
           "'" + shown + "' is no variable and no expression (" + failure.what() + "): prints 'Function " + shown +
               " not found!!!'");
  } catch (const arithmetic::EvaluationError&) {
    // written as an expression whose value fails, on purpose or not
  }
}

void Prediction::remove(std::string_view value) const {
  if (!is_variable(value)) {
    const std::string shown(value);
    report(value, "delete",
           "'" + shown + "' is no variable, and no declaration makes it: prints 'Variable " + shown + " not exist!'");
  }
}

// A library's command word that an included file's `use` line admitted,
// while the script itself leaves the library off.
void Prediction::library_statement(std::string_view word, std::string_view value) const {
  for (const libs::Library* library : libs::all()) {
    const auto commands = library->commands();
    const bool on = library->slot() < program_.used_libs.size() && program_.used_libs[library->slot()];
    if (!on && std::find(commands.begin(), commands.end(), word) != commands.end()) {
      report(value, word, libs::off_in_the_script(*library));
    }
  }
}

// The last line of the text that holds anything but line feeds.
std::string_view last_line(std::string_view text) {
  const std::size_t last = text.find_last_not_of('\n');
  if (last == std::string_view::npos) {
    return text;
  }
  const std::size_t start = text.rfind('\n', last);
  return text.substr(start == std::string_view::npos ? 0 : start + 1);
}

}  // namespace

check::Findings check(const std::string& path, const source_text::Reader& reader, EvaluationMemo* memo) {
  const console::Muted quiet;  // the lexer's own messages become findings
  libs::register_tables();     // their words, not their window
  check::Collector found(path);
  RunContext context(found);
  context.memo = memo;
  if (memo != nullptr) {
    memo->next_round();
  }
  context.texts.read_through(reader);
  Lexer lexer(context);
  const Lines lines = lexer.open_file(path);
  std::optional<LexResult> program;
  bool failed = false;
  try {
    program = lexer.lex(lines);
  } catch (const ReportedLexError&) {
    failed = true;  // reported at the line that failed
  }
  // A failing line, an included file's among them, ends the run before its
  // end: only a run that got through its lines ran out of them.
  if (!program && !failed && context.ran_out) {
    context.report(last_line(lines.whole_text()), "end of script", "no end line, so nothing runs");
  }
  if (program) {
    const Prediction prediction(context, *program);
    program->lexems.for_each([&](const Statement& statement) {
      if (!statement.is_declaration()) {
        prediction.statement(statement);
      }
    });
  }
  return found.take();
}

}  // namespace line
