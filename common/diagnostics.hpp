// Where the reports of -W go: one sink for every failure that the language
// keeps silent (or prints a message of its own for), as a place, a subject
// and a reason. The programs plug in the standard-error sink under -W and
// the null sink otherwise; an editor's checker plugs in one that collects.
#pragma once

#include <cstddef>
#include <string_view>

// A line of a script file; an empty file means the place is not known.
// Lines count from 1; a column of 0 means the whole line.
struct Position {
  std::string_view file;
  std::size_t line = 0;
  std::size_t column = 0;
};

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // Whether reports are wanted at all, so that callers can skip the work of
  // building a reason that nobody reads.
  virtual bool wanted() const { return true; }
  virtual void report(const Position& where, std::string_view subject, std::string_view reason) = 0;
  // A failure that the program tells of itself on standard output (a
  // command word outside the table): -W adds nothing to it; an editor's
  // checker shows it.
  virtual void printed(const Position&, std::string_view) {}
};

// -W off: every report is dropped.
class NullDiagnostics final : public Diagnostics {
 public:
  bool wanted() const override { return false; }
  void report(const Position&, std::string_view, std::string_view) override {}
};

// -W on: "FILE:LINE: SUBJECT: REASON" on standard error, after standard
// output is flushed, so that on a terminal each report follows the output
// that came before it; "SUBJECT: REASON" when the place is not known.
class StderrDiagnostics final : public Diagnostics {
 public:
  void report(const Position& where, std::string_view subject, std::string_view reason) override;
};
