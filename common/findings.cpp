#include "findings.hpp"

#include <algorithm>

#include "console.hpp"

namespace check {

void Collector::report(const Position& where, std::string_view subject, std::string_view reason) {
  Finding finding{where.file.empty() ? fallback_file_ : std::string(where.file), std::max<std::size_t>(where.line, 1),
                  std::max<std::size_t>(where.column, 1), std::string(subject), std::string(reason)};
  if (std::find(findings_.begin(), findings_.end(), finding) == findings_.end()) {
    findings_.push_back(std::move(finding));
  }
}

bool Collector::has_line(std::string_view file, std::size_t line) const {
  return std::any_of(findings_.begin(), findings_.end(),
                     [&](const Finding& finding) { return finding.file == file && finding.line == line; });
}

std::string format(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
         ": warning: " + finding.subject + ": " + finding.reason;
}

int print(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    console::print(format(finding));
  }
  return findings.empty() ? 0 : 1;
}

}  // namespace check
