#include "packed_texts.hpp"

void PackedTexts::prepend(const PackedTexts& front) {
  if (front.empty()) {
    return;
  }
  if (empty()) {
    last_end_ = front.last_end_;
  }
  front_.insert(front_.begin(), front.back_.data(), front.back_.data() + front.back_.size());
  front_.insert(front_.begin(), front.front_.begin(), front.front_.end());
  count_ += front.count_;
}
