// What both semicolon drivers need around lexing and executing.
#pragma once

#include <string>

#include "failure.hpp"

namespace semicolon {

// The command line lacks the script path.
class UsageError : public Failure {
 public:
  using Failure::Failure;
};

// The first command-line argument; further ones are ignored.
std::string script_path(int argc, char** argv);

}  // namespace semicolon
