// What both semicolon drivers need around lexing and executing.
#pragma once

#include <optional>
#include <string>

#include "command_line.hpp"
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

// The script that the command line names, lexed; with -W also where its
// statements stand, for the reports.
struct Script {
  std::optional<Origins> origins;
  std::optional<LexResult> result;

  const Origins* reports() const { return origins ? &*origins : nullptr; }
};
Script lex_script(const Dialect& dialect, const command_line::Program& program, const command_line::Request& request);

}  // namespace semicolon
