// What both semicolon drivers need around lexing and executing.
#pragma once

#include <string>

#include "command_line.hpp"
#include "failure.hpp"

namespace semicolon {

// The command line lacks the script path.
class UsageError : public Failure {
 public:
  using Failure::Failure;
};

// The script path of the command line; without one, a UsageError whose
// message ends with the usage line.
std::string script_path(const command_line::Program& program, const command_line::Request& request);

}  // namespace semicolon
