#include "run.hpp"

namespace semicolon {

std::string script_path(const command_line::Program& program, const command_line::Request& request) {
  if (!request.path) {
    throw UsageError("no script path given\n" + command_line::usage_line(program));
  }
  return *request.path;
}

void lex_script(Script& script, const Dialect& dialect, const command_line::Program& program,
                const command_line::Request& request) {
  script.path = script_path(program, request);
  script.result = Lexer(dialect, script.path, script.diagnostics);
}

}  // namespace semicolon
