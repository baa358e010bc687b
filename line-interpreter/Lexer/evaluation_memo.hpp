// The values of expressions a host has had evaluated before, for a host
// that lexes the same script again at every edit (the language server).
#pragma once

#include <cstdint>
#include <string_view>

#include "Lexer/arithmetic.hpp"
#include "name_map.hpp"

namespace line {

// Evaluation is pure, so a text's value never changes and an entry stays
// true for good. Only 64-bit and fraction values are kept, a few bytes
// each; a wider number and a failure are worked out again. Texts that one
// round of lexing did not ask for go once they outnumber the asked ones.
// (Server didChange on 10,000 arithmetic declarations: 1.6 against 2.4 ms.)
class EvaluationMemo {
 public:
  arithmetic::Number evaluate(std::string_view expression);
  // Starts a round: one lexing of the script.
  void next_round();

 private:
  struct Entry {
    arithmetic::Number value;
    std::uint64_t round;
  };
  NameMap<Entry> values_;
  std::uint64_t round_ = 0;
  std::size_t asked_ = 0;  // entries asked for in this round
};

}  // namespace line
