// What both semicolon drivers need around lexing and executing.
#pragma once

#include <stdexcept>
#include <string>

namespace semicolon {

// The command line lacks the script path.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first command-line argument; further ones are ignored.
std::string script_path(int argc, char** argv);

}  // namespace semicolon
