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

namespace {

constexpr command_line::Program program{
    "semicolon-interpreter", true,
    "Runs a semicolon-dialect SCRIPT with the full keyword set, then prints the elapsed time."};

// Executing: a failure of the language here ends the walk silently, and the
// run still ends normally. Without a result nothing runs.
void execute(semicolon::Script& script) {
  try {
    if (script.result) {
      semicolon::parser(script.result->lexems, full_keyword_set::dictionary, script.result->variables,
                        script.diagnostics);
    }
  } catch (const Failure& failure) {
    if (script.diagnostics.wanted()) {
      script.diagnostics.report(Position{}, script.path, failure.what());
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
  if (request.check) {
    return semicolon::check_script(full_keyword_set::dialect, program, request);
  }
  return driver::run(program.name, [&] {
    semicolon::Script script(request);
    semicolon::lex_script(script, full_keyword_set::dialect, program, request);
    execute(script);
    console::print(stopwatch.elapsed_text());
  });
}
