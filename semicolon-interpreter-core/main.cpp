// Runs a script of the semicolon dialect with the core keyword set.
#include <exception>
#include <string_view>

#include "dictionary.hpp"
#include "driver.hpp"
#include "import_func.hpp"
#include "run.hpp"

namespace {
constexpr std::string_view program = "semicolon-interpreter-core";
}

int main(int argc, char** argv) {
  try {
    const std::string path = semicolon::script_path(argc, argv);
    auto result = semicolon::Lexer(core_keyword_set::dialect, path);
    if (!result) {
      return driver::stop(program, "the script holds no program to run");
    }
    semicolon::parser(result->lexems, core_keyword_set::dictionary, result->variables);
  } catch (const std::exception& failure) {
    return driver::stop(program, failure.what());
  }
  return driver::finish(program);
}
