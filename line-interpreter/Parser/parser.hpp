// The statement executor: walks a lex result's statements once.
#pragma once

#include <memory>

#include <boost/unordered/unordered_flat_map.hpp>

#include "Lexer/lexer.hpp"

namespace line {

struct WalkContext;

class Executor {
 public:
  Executor(RunContext& context, Lexer& lexer) : context_(context), lexer_(lexer) {}

  // Walks the top-level lex result. Never throws for a failing statement (a
  // Failure); anything else, such as running out of memory or the host's
  // hook stopping the run, goes through.
  void run(LexResult& program);

 private:
  // What lexing a function's recorded lines gave: the same for every call,
  // since recorded lines never change (model.hpp).
  struct LexedBody {
    LexResult result;          // its variables are each call's starting table
    RecordingState recording;  // as lexing the lines left it
  };
  // Each called function's body, by its recording; a body is kept from its
  // second call on, since most functions are called once. (The calls row: 3.6x.)
  struct CalledBody {
    RecordedLines recording;  // holds the recording, so that its address names no other
    std::unique_ptr<const LexedBody> lexed;
  };

  void walk(const LexResult& code, Variables& variables, int call_depth);
  void run_statement(const WalkContext& walk, const Statement& statement);
  void call(const WalkContext& caller, const Statement& statement, const RecordedLines& body);
  void call_lexed(const WalkContext& caller, const LexedBody& lexed);

  RunContext& context_;
  Lexer& lexer_;
  // Entries move as it grows: none is held across a walk.
  boost::unordered_flat_map<const Recording*, CalledBody> called_;
};

}  // namespace line
