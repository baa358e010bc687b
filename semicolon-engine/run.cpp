#include "run.hpp"

#include "check.hpp"
#include "console.hpp"
#include "driver.hpp"

namespace semicolon {

std::string script_path(const command_line::Program& program, const command_line::Request& request) {
  if (!request.path) {
    throw UsageError("no script path given\n" + command_line::usage_line(program));
  }
  return *request.path;
}

int check_script(const Dialect& dialect, const command_line::Program& program, const command_line::Request& request) {
  if (!request.path) {
    console::write_error({program.name, ": no script path given\n", command_line::usage_line(program), "\n"});
    return 2;
  }
  return driver::run_with_status(program.name, [&] { return check::print(check(dialect, *request.path)); });
}

void lex_script(Script& script, const Dialect& dialect, const command_line::Program& program,
                const command_line::Request& request) {
  script.path = script_path(program, request);
  script.result = Lexer(dialect, script.path, script.diagnostics);
}

}  // namespace semicolon
