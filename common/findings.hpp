// A check without a run: the findings of a script, as the checkers of both
// dialects give them to the programs' --check and to an editor's server.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "diagnostics.hpp"
#include "name_map.hpp"

namespace check {

// One failure that can be known before the run. Lines and columns count
// from 1; the column counts bytes, as editors' quickfix lists do.
struct Finding {
  std::size_t file = 0;  // its index in Findings::files
  std::size_t line = 1;
  std::size_t column = 1;
  std::string message;   // "SUBJECT: REASON"
  friend bool operator==(const Finding&, const Finding&) = default;
};

// The findings of a check in the order they were reported; a file's name
// is kept once, however many findings it holds.
struct Findings {
  std::vector<std::string> files;
  std::vector<Finding> list;
};

// The sink of a check: keeps every report, in order, once. A report whose
// place is not known stands at the first line of `fallback_file`.
class Collector final : public Diagnostics {
 public:
  explicit Collector(std::string fallback_file) : fallback_file_(std::move(fallback_file)) {}
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  void report(const Position& where, std::string_view subject, std::string_view reason) override;

  // Whether a finding stands on that line already.
  bool has_line(std::string_view file, std::size_t line) const;
  Findings take();

 private:
  // A finding by its index in the list: the set of those seen holds no
  // second copy of their messages.
  struct Hash {
    const std::vector<Finding>* list;
    std::size_t operator()(std::size_t index) const;
  };
  struct Same {
    const std::vector<Finding>* list;
    bool operator()(std::size_t a, std::size_t b) const { return (*list)[a] == (*list)[b]; }
  };

  std::size_t file_index(std::string_view file);

  std::string fallback_file_;
  Findings found_;
  NameMap<std::size_t> file_indices_;
  boost::unordered_flat_set<std::size_t, Hash, Same> seen_{0, Hash{&found_.list}, Same{&found_.list}};
};

// "FILE:LINE:COLUMN: warning: SUBJECT: REASON"
std::string format(const Findings& findings, const Finding& finding);

// Prints one line per finding on standard output; the exit status: 0 for
// none, 1 for some.
int print(const Findings& findings);

}  // namespace check
