// The values of expressions a host has had evaluated before, for a host
// that lexes the same script again at every edit (the language server).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Lexer/arithmetic.hpp"

namespace line {

// Evaluation is pure, so a text's value never changes: the last round of
// lexing's values serve the next one. A round asks for the texts in the
// order of the script, and an edit changes a few of them, so each text is
// looked for where the last round's list stands and a few places on; one
// that is not there is evaluated. Only 64-bit and fraction values are
// kept; a wider number and a failure are worked out again.
// (Server didChange on 10,000 arithmetic declarations: 1.62 against 2.38 ms.)
class EvaluationMemo {
 public:
  arithmetic::Number evaluate(std::string_view expression);
  // Starts a round: one lexing of the script.
  void next_round();

 private:
  // A kept value, its text a stretch of the round's texts: a few bytes
  // more than the text (the server's memory row).
  struct Entry {
    std::uint32_t start;
    std::uint32_t size;
    std::variant<std::int64_t, double> value;
  };
  struct Round {
    std::string texts;
    std::vector<Entry> entries;
    std::string_view text(const Entry& entry) const { return std::string_view(texts).substr(entry.start, entry.size); }
    arithmetic::Number keep(std::string_view text, std::variant<std::int64_t, double> value);
  };
  static constexpr std::size_t reach = 3;  // a changed line, or one put in or taken out
  Round last_;             // the last round's texts, in the order asked
  std::size_t next_ = 0;   // where in it the next text is looked for
  Round asked_;            // this round's
};

}  // namespace line
