// The line dialect's data: lines, statements, variables, user functions,
// library switches, the lex result, and what every run of one program shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "arithmetic.hpp"
#include "failure.hpp"
#include "lazy_deque.hpp"
#include "name_table.hpp"
#include "statements.hpp"
#include "step_hook.hpp"
#include "text_store.hpp"
#include "variables.hpp"
#include "words.hpp"

namespace line {

// A list of lines without line ends: a whole source text, cut at its line
// feeds only as the lexer walks it, or lines recorded one by one. Views
// point into the session's text store.
class Lines {
 public:
  Lines() = default;
  explicit Lines(std::string_view text) : text_(text), whole_text_(true) {}

  void push_back(std::string_view line) { items_.push_back(line); }

  // The source text the lines were cut from; empty for recorded lines.
  std::string_view whole_text() const { return text_; }

  // About how many bytes the lines hold: a size hint.
  std::size_t bytes() const { return whole_text_ ? text_.size() : items_.size() * 16; }

  // Calls visit(line) for each line in order while it returns true.
  template <class Visit>
  void for_each(Visit visit) const {
    if (!whole_text_) {
      // Only the lines there when the walk began: a list is never lexed
      // while it grows, but an index keeps that harmless.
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

struct LexedBody;  // what calls of a function reuse (the executor's)

// The recorded lines of a user function: one list shared by the recording
// state and the user-function table that the recording run builds. Once
// recorded it never changes, so a call may reuse what lexing it gave; that
// lives and goes with the lines.
struct Recording {
  Lines lines;
  std::shared_ptr<const LexedBody> lexed;
  bool called = false;  // a body is kept from its second call on
};
using RecordedLines = std::shared_ptr<Recording>;
using UserFunctions = NameTable<RecordedLines>;
using LibrarySwitches = std::vector<bool>;

// The line that each statement came from, in the statement list's order;
// kept only for the reports of -W.
using Origins = LazyDeque<std::string_view>;

struct IncludedFile;  // what lexing an included file gave (the lexer's)

struct LexResult {
  Statements lexems;
  Origins origins;
  Variables variables;
  UserFunctions user_functions;
  LibrarySwitches used_libs;
};

// The language's bounds on nesting. Past them a call fails like any failing
// statement, and an include fails its run.
struct Limits {
  static constexpr int max_include_depth = 100;
  static constexpr int max_call_depth = 1000;
};

// What every lexing run and walk of one program shares, besides the
// recording state: the texts that statements point into, the host's step
// hook (none in the programs), and whether -W asked for reports.
struct Session {
  TextStore texts;
  Words words;
  StepHook step;
  bool warnings = false;
  std::uint64_t includes = 0;  // files included so far
  bool ran_out = false;        // the last run without a program found no end line
  // Each included text's lexing, by where the text begins: texts stay put
  // while they are unchanged on disk, so the same file lexes the same.
  std::unordered_map<const char*, std::shared_ptr<const IncludedFile>> included_files;

  // "FILE:LINE: WHAT" for a line of a file, for the reports of -W.
  std::string where(std::string_view line, std::string_view what) {
    const auto place = texts.place_of(line);
    if (!place) {
      return std::string(what);
    }
    return std::string(place->path) + ":" + std::to_string(place->line) + ": " + std::string(what);
  }
};

// Thrown by a lexing run that fails; every enclosing run fails with it.
class LexError : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace line
