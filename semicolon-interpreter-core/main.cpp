// Runs a script of the semicolon dialect with the core keyword set.
#include "command_line.hpp"
#include "dictionary.hpp"
#include "driver.hpp"
#include "failure.hpp"
#include "import_func.hpp"
#include "run.hpp"

namespace {

constexpr command_line::Program program{"semicolon-interpreter-core", true,
                                        "Runs a semicolon-dialect SCRIPT with the core keyword set."};

}  // namespace

int main(int argc, char** argv) {
  const command_line::Request request = command_line::read(argc, argv);
  if (const auto status = command_line::answer(program, request)) {
    return *status;  // help, version or a wrong option
  }
  if (request.check) {
    return semicolon::check_script(core_keyword_set::dialect, program, request);
  }
  return driver::run(program.name, [&] {
    semicolon::Script script(request);
    semicolon::lex_script(script, core_keyword_set::dialect, program, request);
    if (!script.result) {
      throw Failure("the script holds no program to run");  // no token list to walk
    }
    semicolon::parser(script.result->lexems, core_keyword_set::dictionary, script.result->variables,
                      script.diagnostics);
  });
}
