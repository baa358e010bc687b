#include "run.hpp"

namespace semicolon {

std::string script_path(int argc, char** argv) {
  if (argc < 2) {
    throw UsageError("no script path given");
  }
  return argv[1];
}

}  // namespace semicolon
