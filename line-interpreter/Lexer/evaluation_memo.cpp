#include "Lexer/evaluation_memo.hpp"

#include <algorithm>
#include <variant>

namespace line {

arithmetic::Number EvaluationMemo::evaluate(std::string_view expression) {
  for (std::size_t at = next_; at < std::min(next_ + reach, last_.size()); ++at) {
    if (last_[at].text == expression) {
      next_ = at + 1;
      return asked_.emplace_back(std::move(last_[at])).value;
    }
  }
  arithmetic::Number value = arithmetic::evaluate(expression);
  if (!std::holds_alternative<mpz_class>(value)) {
    asked_.push_back(Entry{std::string(expression), value});
  }
  return value;
}

void EvaluationMemo::next_round() {
  last_ = std::move(asked_);
  asked_.clear();
  next_ = 0;
}

}  // namespace line
