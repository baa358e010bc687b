// The statement executor: walks a lex result's statements once.
#pragma once

#include <vector>

#include "Lexer/lex_result.hpp"

namespace line {

class Parser {
 public:
  // Never throws for a failing statement (a Failure); anything else, such as
  // running out of memory or the host's hook stopping the run, goes through.
  // `origins` are the statements' lines (with -W, else empty); `call_depth`
  // is 0 for the top-level walk and one more for each call.
  static void parser(const Statements& lexems, Variables& variables, const UserFunctions& usr_funcs,
                     const LibrarySwitches& used_libs, Session& session, const Origins& origins = {},
                     int call_depth = 0);
};

}  // namespace line
