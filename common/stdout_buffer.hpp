// The buffer of standard output, and when it is written out. On a terminal
// every line goes out when it is printed. Into a file or a pipe lines are
// written in large blocks, but none waits much longer than a tenth of a
// second, and what was printed is still written out when SIGINT, SIGTERM or
// SIGHUP ends the program, which then ends by that signal as it would have.
// Only the thread that prints appends; the timer's signal (SIGALRM, or a
// helper thread where that signal is taken) and the ending signals' handler
// write out only lines that have ended.
#pragma once

#include <cstddef>
#include <string_view>

namespace stdout_buffer {

// A line at least this long is written straight through, not copied.
constexpr std::size_t block = 1 << 16;

// Adds to the line being printed, which is shorter than `block` in all.
void append(std::string_view text);
// Ends the line with a line feed; it may then be written out at any time.
void end_line();
// Writes out every line ended so far, and then `through`, unbuffered.
// Only between lines.
void write_out(std::string_view through = {});
// The errno of the first write that failed, 0 while none has. Output after
// it is dropped: the run reports the loss as it ends.
int error();

}  // namespace stdout_buffer
