#include "Lexer/evaluation_memo.hpp"

#include <variant>

namespace line {

arithmetic::Number EvaluationMemo::evaluate(std::string_view expression) {
  if (const auto found = values_.find(expression); found != values_.end()) {
    asked_ += found->second.round != round_ ? 1 : 0;
    found->second.round = round_;
    return found->second.value;
  }
  arithmetic::Number value = arithmetic::evaluate(expression);
  if (!std::holds_alternative<mpz_class>(value)) {
    values_.emplace(expression, Entry{value, round_});
    ++asked_;
  }
  return value;
}

void EvaluationMemo::next_round() {
  if (values_.size() > 2 * asked_ + 64) {
    boost::unordered::erase_if(values_, [this](const auto& entry) { return entry.second.round != round_; });
  }
  ++round_;
  asked_ = 0;
}

}  // namespace line
