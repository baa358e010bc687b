// The two families of exceptions that end work early.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// A failure that the languages define: a statement, a lexing run, a read or
// a source that fails. The boundaries that the languages name (a statement's
// catch-all, a driver's catch-all) catch these and nothing else.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // Where it arose, such as "prog.a:3: _include", for the reports of -W; the
  // innermost place that knows it says it, and outer ones leave it.
  const std::string& where() const { return where_; }
  void locate(std::string where) {
    if (where_.empty()) {
      where_ = std::move(where);
    }
  }

 private:
  std::string where_;
};

// One of the interpreters' own limits, met by a run: no language boundary
// catches it; the driver reports it and the run fails.
class LimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
