#include "run.hpp"

namespace semicolon {

std::string script_path(const command_line::Program& program, const command_line::Request& request) {
  if (!request.path) {
    throw UsageError("no script path given\n" + command_line::usage_line(program));
  }
  return *request.path;
}

}  // namespace semicolon
