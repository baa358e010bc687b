#include "parser.hpp"

#include <algorithm>
#include <string>

#include "Lexer/libs/library.hpp"
#include "console.hpp"
#include "number_text.hpp"
#include "text.hpp"

namespace line {

namespace {

std::string value_text(const Value& value, arithmetic::WorkBudget& budget) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return *text;
  }
  return arithmetic::format(std::get<arithmetic::Number>(value), budget);
}

// The four tests' shared view of one command statement.
struct Walk {
  Variables& variables;
  const UserFunctions& usr_funcs;
  const LibrarySwitches& used_libs;
  Limits& limits;
  int call_depth;

  void run(const CommandStatement& statement) const {
    log(statement);
    dispatch_to_libraries(statement);
    input(statement);
    remove(statement);
    call(statement);
  }

  void log(const CommandStatement& statement) const {
    if (statement.word != "log") {
      return;
    }
    const std::string_view value = statement.value;
    if (value.find('"') != std::string_view::npos) {
      console::print(text::remove_chars(value, "\""));
    } else if (const Variable* entry = variables.find(value)) {
      console::print(value_text(entry->value, limits.numbers));
    } else if (text::has_non_word_char(value)) {
      log_evaluation(value);
    } else {
      console::print("Variable " + std::string(value) + " not exist!!!");
    }
  }

  void log_evaluation(std::string_view value) const {
    std::string printed;
    try {
      printed = arithmetic::format(arithmetic::evaluate(value, limits.numbers), limits.numbers);
    } catch (const arithmetic::EvaluationError&) {
      printed = "Function " + std::string(value) + " not found!!!";
    }
    console::print(printed);
  }

  // The value text, left-trimmed and unquoted, cut at commas; at most four
  // parameters reach a library, each without its spaces.
  static std::vector<std::string> parameters(std::string_view value) {
    const std::string unquoted = text::remove_chars(text::left_trim(value), "\"");
    std::vector<std::string> result;
    for (const std::string_view part : text::split_at(unquoted, ',', 4)) {
      result.push_back(text::remove_chars(part, " "));
    }
    return result;
  }

  void dispatch_to_libraries(const CommandStatement& statement) const {
    if (std::find(used_libs.begin(), used_libs.end(), true) == used_libs.end()) {
      return;  // the common case: no library switched on
    }
    for (libs::Library* library : libs::all()) {
      const bool on = library->slot() < used_libs.size() && used_libs[library->slot()];
      if (!on) {
        continue;
      }
      for (const std::string_view command : library->commands()) {
        if (command == statement.word) {
          library->find_command(statement.word, parameters(statement.value));
          break;
        }
      }
    }
  }

  void input(const CommandStatement& statement) const {
    if (statement.word != "input") {
      return;
    }
    std::string line = console::read_line();
    if (Variable* entry = variables.find(statement.value)) {
      entry->value = std::move(line);
    } else {
      console::print("Variable " + std::string(statement.value) + " not exist!");
    }
  }

  void remove(const CommandStatement& statement) const {
    if (statement.word != "delete") {
      return;
    }
    if (!variables.erase(statement.value)) {
      console::print("Variable " + std::string(statement.value) + " not exist!");
    }
  }

  // A call lexes the recorded lines again and walks the result one level
  // deeper. A call nested too deep, one past the work bound and one whose body
  // holds no program fail silently, as any statement does, but without an
  // exception: once the work is spent, every pending walk meets such calls
  // by the million, and an exception apiece would cost seconds.
  void call(const CommandStatement& statement) const {
    if (usr_funcs.empty()) {
      return;
    }
    const RecordedLines* function = usr_funcs.find(statement.word);
    if (function == nullptr) {
      return;
    }
    if (call_depth + 1 > Limits::max_call_depth || limits.work_left < Limits::call_cost) {
      return;
    }
    limits.spend(Limits::call_cost);
    const RecordedLines body = *function;
    std::optional<LexResult> result = Lexer::get_lexems(*body, limits);
    if (!result) {
      return;
    }
    Parser::parser(result->lexems, result->variables, result->user_functions, result->used_libs, limits,
                   call_depth + 1);
  }
};

}  // namespace

void Parser::parser(const std::vector<Statement>& lexems, Variables& variables, const UserFunctions& usr_funcs,
                    const LibrarySwitches& used_libs, Limits& limits, int call_depth) {
  const Walk walk{variables, usr_funcs, used_libs, limits, call_depth};
  for (const Statement& record : lexems) {
    const auto* statement = std::get_if<CommandStatement>(&record);
    if (statement == nullptr) {
      continue;  // a declaration: the lexer did its work
    }
    try {
      walk.run(*statement);
    } catch (const std::exception&) {
      // A failing statement ends silently; the walk goes on.
    }
  }
}

}  // namespace line
