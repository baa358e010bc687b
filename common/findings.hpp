// A check without a run: the findings of a script, as the checkers of both
// dialects give them to the programs' --check and to an editor's server.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "diagnostics.hpp"

namespace check {

// One failure that can be known before the run. Lines and columns count
// from 1; the column counts bytes, as editors' quickfix lists do.
struct Finding {
  std::string file;
  std::size_t line = 1;
  std::size_t column = 1;
  std::string subject;
  std::string reason;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// The sink of a check: keeps every report, in order, once. A report whose
// place is not known stands at the first line of `fallback_file`.
class Collector final : public Diagnostics {
 public:
  explicit Collector(std::string fallback_file) : fallback_file_(std::move(fallback_file)) {}
  void report(const Position& where, std::string_view subject, std::string_view reason) override;

  // Whether a finding stands on that line already.
  bool has_line(std::string_view file, std::size_t line) const;
  const std::vector<Finding>& findings() const { return findings_; }
  std::vector<Finding> take() { return std::move(findings_); }

 private:
  std::string fallback_file_;
  std::vector<Finding> findings_;
  std::unordered_set<std::string> seen_;   // every finding, as finding_key names it
  std::unordered_set<std::string> lines_;  // the lines that hold one
};

// "FILE:LINE:COLUMN: warning: SUBJECT: REASON"
std::string format(const Finding& finding);

// Prints one line per finding on standard output; the exit status: 0 for
// none, 1 for some.
int print(const std::vector<Finding>& findings);

}  // namespace check
