// Runs a script of the semicolon dialect with the full keyword set and
// prints the time the run took.
#include <optional>
#include <string>

#include "command_line.hpp"
#include "console.hpp"
#include "dictionary.hpp"
#include "driver.hpp"
#include "failure.hpp"
#include "import_func.hpp"
#include "run.hpp"
#include "warnings.hpp"

namespace {

constexpr command_line::Program program{
    "semicolon-interpreter", true,
    "Runs a semicolon-dialect SCRIPT with the full keyword set, then prints the elapsed time."};

// Executing: a failure of the language here ends the walk silently, and the
// run still ends normally. Without a result nothing runs; a lexer that ran
// out of segments said no word of it.
void execute(std::optional<semicolon::LexResult>& result, const semicolon::Origins* origins) {
  try {
    if (result) {
      semicolon::parser(result->lexems, full_keyword_set::dictionary, result->variables, origins);
    } else if (origins != nullptr && origins->ran_out_at) {
      warnings::report(origins->where(*origins->ran_out_at, "end of script"), "no END or CLOSE, so nothing runs");
    }
  } catch (const Failure& failure) {
    if (origins != nullptr) {
      warnings::report(failure.where().empty() ? origins->file : failure.where(), failure.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const driver::Stopwatch stopwatch;
  const command_line::Request request = command_line::read(argc, argv);
  if (const auto status = command_line::answer(program, request)) {
    return *status;  // help, version or a wrong option
  }
  return driver::run(program.name, [&] {
    semicolon::Script script = semicolon::lex_script(full_keyword_set::dialect, program, request);
    execute(script.result, script.reports());
    console::print(stopwatch.elapsed_text());
  });
}
