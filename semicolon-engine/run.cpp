#include "run.hpp"

namespace semicolon {

std::string script_path(const command_line::Program& program, const command_line::Request& request) {
  if (!request.path) {
    throw UsageError("no script path given\n" + command_line::usage_line(program));
  }
  return *request.path;
}

Script lex_script(const Dialect& dialect, const command_line::Program& program, const command_line::Request& request) {
  Script script;
  if (request.warnings) {
    script.origins.emplace();
  }
  script.result = Lexer(dialect, script_path(program, request), script.origins ? &*script.origins : nullptr);
  return script;
}

}  // namespace semicolon
