// Standard output and standard input as the interpreters use them:
// output is buffered and flushed before every read and at the end,
// and a lost write is remembered so that the run cannot end as a success.
#pragma once

#include <string>
#include <string_view>

#include "failure.hpp"

namespace console {

// A read that found the end of input, or a line that is not UTF-8.
class InputError : public Failure {
 public:
  using Failure::Failure;
};

// Writes the text and one line feed.
void print(std::string_view line);

// Next line of standard input without its line end (LF or CR LF).
std::string read_line();

void flush();

// Flushes; when any output was lost, reports it on standard error and
// returns false.
bool finish(std::string_view program);

// Puts /dev/null on each standard descriptor that is closed, opened so that
// using it still fails as on a closed one (reading 0, writing 1 and 2):
// otherwise the next file or socket that the program or a library opens
// would take that number and receive the output. Call it first thing.
void reserve_standard_descriptors();

}  // namespace console
