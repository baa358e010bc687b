// The statement executor: walks a lex result's statements once.
#pragma once

#include <vector>

#include "Lexer/lexer.hpp"

namespace line {

class Parser {
 public:
  // Never throws for a failing statement. `call_depth` is 0 for the top-level
  // walk and one more for each user-function call.
  static void parser(const std::vector<Statement>& lexems, Variables& variables, const UserFunctions& usr_funcs,
                     const LibrarySwitches& used_libs, Limits& limits, int call_depth = 0);
};

}  // namespace line
