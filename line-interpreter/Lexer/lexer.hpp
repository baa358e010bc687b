// The line lexer: turns the lines of a source into statements, variables,
// user functions and library switches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lex_result.hpp"

namespace line {

class Lexer {
 public:
  // The source's lines, its leading white space dropped; throws
  // source_text::SourceError when it cannot be read.
  static Lines open_file(Session& session, const std::string& file = "prog.a");

  // The lex result, or nothing when the lines hold no program. Throws
  // LexError (or another Failure) when the run fails. Inclusion inside it
  // nests at most Limits::max_include_depth deep.
  static std::optional<LexResult> get_lexems(const Lines& strings, Session& session);
};

// The user function being recorded: one for the whole process, shared by
// every run. `generation` changes with every `func` line, so that a run can
// tell cheaply whether the list it last recorded into is still current.
struct RecordingState {
  std::string func_name;
  RecordedLines commands;
  std::uint64_t generation = 0;
};
RecordingState& recording_state();

// What lexing the lines weighs for a host's step hook.
std::uint64_t lexing_weight(const Lines& lines);

// The value text of a line whose command word is `command`: the line without
// any occurrence of the word, left-trimmed, without parentheses. A slice of
// the line where it is one, otherwise a text kept in `store`.
std::string_view value_text(std::string_view line, std::string_view command, TextStore& store);

}  // namespace line
