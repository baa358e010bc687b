#include "check.hpp"

#include <memory>
#include <optional>
#include <string_view>

#include "console.hpp"
#include "import_func.hpp"

namespace semicolon {

namespace {

// What the walk does for certain at each position, up to the first that
// stops it. The variable table only loses entries and never gains any as
// it runs, and an entry without a value slot never gets one: a name that
// lexing left without a value slot stays so.
class Prediction {
 public:
  Prediction(const LexResult& program, check::Collector& found) : program_(program), found_(found) {}

  // False once the walk stops for certain at this command.
  bool command(const Token& command, const Token* value) const;
  void stray(const Token& value) const {
    report(value, "value", "no keyword before it, so it does nothing: a statement led by a space or a '#' comment is passed over");
  }

 private:
  // Why LOG of `name` finds no value slot; empty when it finds one.
  std::string no_value_slot(std::string_view name) const {
    const auto entry = program_.variables.find(name);
    if (entry && *entry) {
      return {};
    }
    std::string why = "'";
    why += name;
    why += !entry ? "' names no variable" : "' is a plus-pair entry, which has no value";
    return why;
  }
  void report(const Token& token, std::string_view subject, const std::string& reason) const {
    found_.report(Position{program_.lexems.file, token.line, token.column}, subject, reason);
  }
  bool acted_on(const Token& command, const Token& value) const;

  const LexResult& program_;
  check::Collector& found_;
};

bool acts(Role role) { return role == Role::log || role == Role::input || role == Role::remove; }

std::string not_exist(std::string_view name) { return "prints 'Variable " + std::string(name) + " not exist!'"; }

bool Prediction::command(const Token& token, const Token* value) const {
  if (!acts(token.role)) {
    return true;
  }
  if (value == nullptr) {
    report(token, token.text, "no value follows, so it does nothing");
    return true;
  }
  return acted_on(token, *value);
}

bool Prediction::acted_on(const Token& command, const Token& value) const {
  const std::string name(value.text);
  if (command.role == Role::log) {
    const std::string why = value.kind == Kind::undefined ? no_value_slot(value.text) : "";
    if (!why.empty()) {
      report(command, command.text, why + ": " + not_exist(name) + " and the walk stops");
      return false;
    }
    return true;
  }
  if (value.kind == Kind::number) {
    report(command, command.text, "a number names no variable, so it does nothing");
  } else if (command.role == Role::remove && !program_.variables.contains(value.text)) {
    report(command, command.text, "'" + name + "' names no variable: " + not_exist(name));
  }
  return true;
}

}  // namespace

check::Findings check(const Dialect& dialect, const std::string& path, const source_text::Reader& reader) {
  const console::Muted quiet;  // the lexer's own messages become findings
  const auto text = std::make_shared<const source_text::Text>(source_text::read_text(path, reader));
  check::Collector found(path);
  Stop stop;
  std::optional<LexResult> program;
  try {
    program = lex_text(dialect, text, found, path, scan::Path::masks, &stop);
  } catch (const LexError& failure) {
    if (!found.has_line(path, stop.line)) {
      found.report(Position{path, stop.line, stop.column}, stop.word, failure.what());
    }
    return found.take();
  }
  if (program) {
    const Prediction prediction(*program, found);
    walk_tokens(
        program->lexems.tokens, [&](const Token& command, const Token* value) { return prediction.command(command, value); },
        [&](const Token& value) { prediction.stray(value); });
  } else if (stop.line == 0 && dialect.running_out_report.empty()) {  // not stopped at a word: ran out
    found.report(Position{path, last_line(text->view()), 1}, "end of script",
                 "no ending keyword, so the run stops with an error report and nothing runs");
  }
  return found.take();
}

}  // namespace semicolon
