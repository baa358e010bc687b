#include "Lexer/evaluation_memo.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace line {

arithmetic::Number EvaluationMemo::Round::keep(std::string_view text, std::variant<std::int64_t, double> value) {
  if (texts.size() + text.size() <= std::numeric_limits<std::uint32_t>::max()) {
    entries.push_back(
        Entry{static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text.size()), value});
    texts.append(text);
  }
  return std::visit([](auto kept) { return arithmetic::Number{kept}; }, value);
}

arithmetic::Number EvaluationMemo::evaluate(std::string_view expression) {
  for (std::size_t at = next_; at < std::min(next_ + reach, last_.entries.size()); ++at) {
    if (last_.text(last_.entries[at]) == expression) {
      next_ = at + 1;
      return asked_.keep(expression, last_.entries[at].value);
    }
  }
  arithmetic::Number value = arithmetic::evaluate(expression);
  if (const auto* whole = std::get_if<std::int64_t>(&value)) {
    asked_.keep(expression, *whole);
  } else if (const auto* fraction = std::get_if<double>(&value)) {
    asked_.keep(expression, *fraction);
  }
  return value;
}

void EvaluationMemo::next_round() {
  std::swap(last_, asked_);  // the room of the round before is this one's
  asked_.entries.clear();
  asked_.texts.clear();
  next_ = 0;
}

}  // namespace line
