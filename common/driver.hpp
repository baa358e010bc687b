// What the three programs' drivers share at the ends of a run: the elapsed
// time, stopping with an error report, and the exit status.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace driver {

// The skeleton of every program: runs `body`, then finishes standard output.
// Whatever reaches no boundary of the language ends the run with a one-line
// report naming the program and a failure status: a failure the body lets
// through (an unreadable source), a limit of ours, and running out of memory.
// Standard output keeps what the run printed before. It ends the process
// with the exit status (the type lets main return the call), freeing nothing.
int run(std::string_view program, const std::function<void()>& body);
// The same for a body that gives the status of its normal end itself.
int run_with_status(std::string_view program, const std::function<int()>& body);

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

}  // namespace driver
