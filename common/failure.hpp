// The two families of exceptions that end work early.
#pragma once

#include <stdexcept>
#include <string>

// A failure that the languages define: a statement, a lexing run, a read or
// a source that fails. The boundaries that the languages name (a statement's
// catch-all, a driver's catch-all) catch these and nothing else.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One of the interpreters' own limits, met by a run: no language boundary
// catches it; the driver reports it and the run fails.
class LimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
