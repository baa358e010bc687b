// The statement executor: walks a lex result's statements once.
#pragma once

#include <memory>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "Lexer/lexer.hpp"

namespace line {

struct WalkContext;

class Executor {
 public:
  Executor(RunContext& context, Lexer& lexer)
      : context_(context), lexer_(lexer), reporting_(context.diagnostics.wanted()) {}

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

  // A walk in progress: the statements of one lex result, how far it got,
  // and the variables it works on. A call's state lives here rather than
  // on the C stack, so that calls nest to the language's bound on any
  // stack; the frames below the top one wait for the calls they made.
  struct Frame {
    Frame(const LexResult& walked, Variables* shared, std::unique_ptr<LexResult> owned = nullptr);
    Variables& variables() { return shared_variables != nullptr ? *shared_variables : own_variables; }

    const LexResult* code;
    Statements::Reader next;
    Variables* shared_variables;  // the walk's variables where they live elsewhere
    Variables own_variables;      // otherwise its own
    std::unique_ptr<LexResult> own_code;  // a body lexed for this call alone
    bool any_library;             // whether any switch is on, asked once for the whole walk
  };

  void walk();
  void run_statement(const Statement& statement);
  void call(const Statement& statement, const RecordedLines& body);
  void call_lexed(const LexedBody& lexed);

  RunContext& context_;
  Lexer& lexer_;
  const bool reporting_;  // whether -W reports are wanted, asked once for the run
  // The top frame is the walk going on; the first is the program's own.
  std::vector<Frame> frames_;
  // Entries move as it grows: none is held across a walk.
  boost::unordered_flat_map<const Recording*, CalledBody> called_;
};

}  // namespace line
