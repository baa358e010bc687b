// What both semicolon drivers need around lexing and executing.
#pragma once

#include <optional>
#include <string>

#include "command_line.hpp"
#include "diagnostics.hpp"
#include "failure.hpp"
#include "import_func.hpp"

namespace semicolon {

// The command line lacks the script path.
class UsageError : public Failure {
 public:
  using Failure::Failure;
};

// The script path of the command line; without one, a UsageError whose
// message ends with the usage line.
std::string script_path(const command_line::Program& program, const command_line::Request& request);

// One run's context: where its reports go (standard error under -W, nowhere
// otherwise) and the script that the command line names, lexed.
struct Script {
  explicit Script(const command_line::Request& request)
      : diagnostics(request.warnings ? static_cast<Diagnostics&>(to_stderr) : none) {}
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  NullDiagnostics none;
  StderrDiagnostics to_stderr;
  Diagnostics& diagnostics;
  std::string path;  // the script's, as given
  std::optional<LexResult> result;
};

// --check: prints the findings of the script that the command line names,
// running nothing; the exit status: 0 for none, 1 for some, 2 without a
// script path.
int check_script(const Dialect& dialect, const command_line::Program& program, const command_line::Request& request);

// Lexes the script that the command line names into `script.result`.
void lex_script(Script& script, const Dialect& dialect, const command_line::Program& program,
                const command_line::Request& request);

}  // namespace semicolon
