// Runs a script of the semicolon dialect with the full keyword set and
// prints the time the run took.
#include <optional>
#include <string_view>

#include "console.hpp"
#include "dictionary.hpp"
#include "driver.hpp"
#include "failure.hpp"
#include "import_func.hpp"
#include "run.hpp"

namespace {

constexpr std::string_view program = "semicolon-interpreter";

// Executing: a failure of the language here ends the walk silently, and the
// run still ends normally. Without a result nothing runs.
void execute(std::optional<semicolon::LexResult>& result) {
  try {
    if (result) {
      semicolon::parser(result->lexems, full_keyword_set::dictionary, result->variables);
    }
  } catch (const Failure&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const driver::Stopwatch stopwatch;
  return driver::run(program, [&] {
    auto result = semicolon::Lexer(full_keyword_set::dialect, semicolon::script_path(argc, argv));
    execute(result);
    console::print(stopwatch.elapsed_text());
  });
}
