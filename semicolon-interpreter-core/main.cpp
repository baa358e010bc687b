// Runs a script of the semicolon dialect with the core keyword set.
#include <optional>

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
  return driver::run(program.name, [&] {
    std::optional<semicolon::Origins> origins;
    if (request.warnings) {
      origins.emplace();
    }
    semicolon::Origins* wanted = origins ? &*origins : nullptr;
    auto result = semicolon::Lexer(core_keyword_set::dialect, semicolon::script_path(program, request), wanted);
    if (!result) {
      throw Failure("the script holds no program to run");  // no token list to walk
    }
    semicolon::parser(result->lexems, core_keyword_set::dictionary, result->variables, wanted);
  });
}
