// Runs a script of the semicolon dialect with the core keyword set.
#include <string_view>

#include "dictionary.hpp"
#include "driver.hpp"
#include "failure.hpp"
#include "import_func.hpp"
#include "run.hpp"

namespace {
constexpr std::string_view program = "semicolon-interpreter-core";
}

int main(int argc, char** argv) {
  return driver::run(program, [&] {
    auto result = semicolon::Lexer(core_keyword_set::dialect, semicolon::script_path(argc, argv));
    if (!result) {
      throw Failure("the script holds no program to run");  // no token list to walk
    }
    semicolon::parser(result->lexems, core_keyword_set::dictionary, result->variables);
  });
}
