#include "diagnostics.hpp"

#include <string>

#include "console.hpp"

void StderrDiagnostics::report(const Position& where, std::string_view subject, std::string_view reason) {
  console::flush();
  if (where.file.empty()) {
    console::write_error({subject, ": ", reason, "\n"});
    return;
  }
  const std::string line = std::to_string(where.line);
  console::write_error({where.file, ":", line, ": ", subject, ": ", reason, "\n"});
}
