// What both semicolon drivers need around lexing and executing.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace semicolon {

// The command line lacks the script path.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first command-line argument; further ones are ignored.
std::string script_path(int argc, char** argv);

// Reports the reason on standard error, naming the program, finishes
// standard output and gives the failure exit status.
int stop(std::string_view program, std::string_view reason);

// Finishes standard output: exit status zero, or a failure after a report
// when output was lost.
int finish(std::string_view program);

// Measures the run on a monotonic clock, so that setting the wall clock
// during a run cannot distort the time printed.
class Stopwatch {
 public:
  // Seconds since construction in the number text form.
  std::string elapsed_text() const;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace semicolon
