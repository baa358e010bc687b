#include "findings.hpp"

#include <algorithm>

#include "console.hpp"

namespace check {

namespace {

// A key that names a file's line, and one that names a whole finding: the
// collector looks both up in constant time, so a check costs no more than
// linear time in its findings.
std::string line_key(std::string_view file, std::size_t line) {
  std::string key(file);
  key += '\0';
  key += std::to_string(line);
  return key;
}

std::string finding_key(const Finding& finding) {
  std::string key = line_key(finding.file, finding.line);
  key += '\0';
  key += std::to_string(finding.column);
  key += '\0';
  key += finding.subject;
  key += '\0';
  key += finding.reason;
  return key;
}

}  // namespace

void Collector::report(const Position& where, std::string_view subject, std::string_view reason) {
  Finding finding{where.file.empty() ? fallback_file_ : std::string(where.file), std::max<std::size_t>(where.line, 1),
                  std::max<std::size_t>(where.column, 1), std::string(subject), std::string(reason)};
  if (seen_.insert(finding_key(finding)).second) {
    lines_.insert(line_key(finding.file, finding.line));
    findings_.push_back(std::move(finding));
  }
}

bool Collector::has_line(std::string_view file, std::size_t line) const {
  return lines_.contains(line_key(file, line));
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
