// Standard output and standard input as the interpreters use them:
// output is buffered as stdout_buffer tells, and flushed before every read
// and at the end, and a lost write is remembered so that the run cannot end
// as a success.
// Input is cut into lines as a source text is: a line ends at a line feed,
// a carriage return and line feed, or a lone carriage return, and the line
// end is never part of the line.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "failure.hpp"

namespace console {

// A read that found the end of input, or a line that is not UTF-8.
class InputError : public Failure {
 public:
  using Failure::Failure;
};

// While one lives, print and print_without drop every line on its thread:
// a check lexes a script without the messages that lexing prints.
class Muted {
 public:
  Muted();
  ~Muted();
  Muted(const Muted&) = delete;
  Muted& operator=(const Muted&) = delete;
};

// Writes the text and one line feed.
void print(std::string_view line);
// The same without every `dropped` byte (ASCII), copied once.
void print_without(std::string_view line, char dropped);

// Next line of standard input without its line end (LF, CR LF or CR).
std::string read_line();

// Cuts a byte stream into lines. A line is returned as soon as its end has
// been read: a carriage return that is the last byte read so far ends the
// line at once, and a line feed that turns out to follow it is skipped.
class LineReader {
 public:
  // Fills the buffer with up to size bytes; 0 at the end of input.
  using Source = std::function<std::size_t(char* data, std::size_t size)>;

  explicit LineReader(Source source) : source_(std::move(source)) {}

  // Next line without its line end; nothing at the end of input.
  std::optional<std::string> next();

 private:
  bool fill();
  void skip_line_feed_of_last_end();

  Source source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool at_end_ = false;
  bool after_carriage_return_ = false;  // the last line ended at the last byte read, a CR
};

void flush();

// Flushes; when any output was lost, reports it on standard error and
// returns false.
bool finish(std::string_view program);

// Writes the texts to standard error, unbuffered and without allocating (a
// report may be about memory running out). The programs' reports go this
// way rather than through the C++ streams, whose set-up would cost every
// run more than the rest of its start-up.
void write_error(std::initializer_list<std::string_view> texts);

// Puts /dev/null on each standard descriptor that is closed, opened so that
// using it still fails as on a closed one (reading 0, writing 1 and 2):
// otherwise the next file or socket that the program or a library opens
// would take that number and receive the output. Call it first thing.
void reserve_standard_descriptors();

}  // namespace console
