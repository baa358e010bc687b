// Runs a script of the semicolon dialect with the full keyword set and
// prints the time the run took.
#include <exception>
#include <string_view>

#include "console.hpp"
#include "dictionary.hpp"
#include "driver.hpp"
#include "import_func.hpp"
#include "run.hpp"

namespace {
constexpr std::string_view program = "semicolon-interpreter";
}

int main(int argc, char** argv) {
  const driver::Stopwatch stopwatch;
  try {
    const std::string path = semicolon::script_path(argc, argv);
    auto result = semicolon::Lexer(full_keyword_set::dialect, path);
    try {
      if (result) {
        semicolon::parser(result->lexems, full_keyword_set::dictionary, result->variables);
      }
    } catch (...) {
      // A walk that fails ends silently; the run still ends normally.
    }
    console::print(stopwatch.elapsed_text());
  } catch (const std::exception& failure) {
    return driver::stop(program, failure.what());
  }
  return driver::finish(program);
}
