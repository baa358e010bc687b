#include "statements.hpp"

namespace line {

void Statements::prepend(const Statements& front) {
  if (front.empty()) {
    return;
  }
  if (empty()) {
    last_end_ = front.last_end_;
  }
  front_.insert(front_.begin(), front.back_.begin(), front.back_.end());
  front_.insert(front_.begin(), front.front_.begin(), front.front_.end());
  count_ += front.count_;
}

}  // namespace line
