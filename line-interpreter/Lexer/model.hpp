// The line dialect's records and tables: lines, statements, variables, user
// functions, library switches and what lexing a list of lines gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "statements.hpp"
#include "variables.hpp"
#include "words.hpp"

namespace line {

// A list of lines without line ends: a whole source text, cut at its line
// feeds as the lexer walks it, or lines recorded one by one. Views point
// into the run's text store.
class Lines {
 public:
  Lines() = default;
  explicit Lines(std::string_view text) : text_(text), whole_text_(true) {}

  void push_back(std::string_view line) { items_.push_back(line); }

  // The source text the lines were cut from; empty for recorded lines.
  std::string_view whole_text() const { return text_; }

  // Calls visit(line) for each line in order while it returns true.
  template <class Visit>
  void for_each(Visit visit) const {
    if (!whole_text_) {
      // Only the lines there when the walk began: a recording may grow
      // while its own lines are lexed.
      const std::size_t count = items_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (!visit(items_[i])) {
          return;
        }
      }
      return;
    }
    std::string_view rest = text_;
    for (;;) {
      const std::size_t end = rest.find('\n');
      if (!visit(rest.substr(0, end)) || end == std::string_view::npos) {
        return;
      }
      rest.remove_prefix(end + 1);
    }
  }

 private:
  std::string_view text_;
  bool whole_text_ = false;
  std::vector<std::string_view> items_;
};

// The recorded lines of a user function: one list shared by the recording
// state and the user-function table of the run that records it. Only that
// run adds lines to it, so once it ends the lines never change.
struct Recording {
  Lines lines;
};
using RecordedLines = std::shared_ptr<Recording>;
// By the number of the function's name among the run's words.
using UserFunctions = boost::unordered_flat_map<WordId, RecordedLines>;
using LibrarySwitches = std::vector<bool>;

// What lexing a list of lines gives.
struct LexResult {
  Statements lexems;
  Variables variables;
  UserFunctions user_functions;
  LibrarySwitches used_libs;
};

// The user function being recorded. Every run that lexes lines shares it:
// a `func` line in an include or a function body starts a recording that
// the lines after it, in whichever run, go into. `generation` changes with
// every `func` line, so that a run can tell whether the list it last
// recorded into is still current.
struct RecordingState {
  WordId function = no_word;
  RecordedLines commands;
  std::uint64_t generation = 0;
};

// The language's bounds on nesting. Past them a call fails like any failing
// statement, and an include fails its run.
struct Limits {
  static constexpr int max_include_depth = 100;
  static constexpr int max_call_depth = 1000;
};

}  // namespace line
