// The line lexer: turns the lines of a source into statements, variables,
// user functions and library switches.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "failure.hpp"
#include "model.hpp"
#include "run_context.hpp"

namespace line {

// A lexing run fails: every enclosing run fails with it.
class LexError : public Failure {
 public:
  using Failure::Failure;
};

// A failed lexing run whose failure went to the diagnostics already, at the
// innermost line that failed: the boundary that catches it reports nothing.
class ReportedLexError : public LexError {
 public:
  using LexError::LexError;
};

// What lexing each included file gave, by its text. An included file lexes
// the same as long as its text is the same and its lexing read no other
// file (which may change) and recorded no function (the recording state is
// shared): only such a result is kept, and the text store gives the same
// text, at the same place, exactly while the file is unchanged. (The
// includes row: 2.7x.)
class IncludedFiles {
 public:
  const LexResult* find(std::string_view text) const;
  const LexResult& keep(std::string_view text, LexResult result);

 private:
  struct Kept {
    std::size_t size;
    LexResult result;
  };
  std::unordered_map<const char*, Kept> by_text_;
};

class Lexer {
 public:
  explicit Lexer(RunContext& context) : context_(context) {}

  // The source's lines, its leading white space dropped; throws
  // source_text::SourceError when it cannot be read.
  Lines open_file(const std::string& file);

  // The lex result, or nothing when the lines hold no program. Throws
  // ReportedLexError (or another Failure) when the run fails. Inclusion
  // inside it nests at most Limits::max_include_depth deep.
  std::optional<LexResult> lex(const Lines& lines);

 private:
  RunContext& context_;
  IncludedFiles included_;
};

// The value text of a line whose command word is `command`: the line without
// any occurrence of the word, left-trimmed, without parentheses. A slice of
// the line where it is one, otherwise a text kept in `store`.
std::string_view value_text(std::string_view line, std::string_view command, TextStore& store);

// The same by the rule alone, without value_text's shortcut for the usual
// line (the log row: 1.17x): what tests hold the shortcut to.
std::string_view value_text_by_rule(std::string_view line, std::string_view command, TextStore& store);

}  // namespace line
