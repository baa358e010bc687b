#include "statements.hpp"

#include <array>

namespace line {

namespace {

// A number in 7-bit groups, lowest first, the high bit set on all but the
// last: at most ten bytes.
struct Encoded {
  std::array<unsigned char, 30> bytes;
  std::size_t size = 0;

  void add(std::uint64_t number) {
    while (number >= 0x80) {
      bytes[size++] = static_cast<unsigned char>(number | 0x80);
      number >>= 7;
    }
    bytes[size++] = static_cast<unsigned char>(number);
  }
};

std::uint64_t to_zigzag(std::uintptr_t difference) {
  const auto d = static_cast<std::uint64_t>(difference);
  return (d << 1) ^ (0 - (d >> 63));
}

}  // namespace

void Statements::push_back(const Statement& statement) {
  const auto address = reinterpret_cast<std::uintptr_t>(statement.text_data);
  const bool whole = count_ == 0;
  Encoded encoded;
  encoded.add(std::uint64_t{statement.word} * 2 + (whole ? 1 : 0));
  encoded.add(statement.text_size);
  encoded.add(to_zigzag(address - (whole ? 0 : last_end_)));
  for (std::size_t i = 0; i < encoded.size; ++i) {
    back_.push_back(encoded.bytes[i]);  // cheaper than a range insert for a few bytes
  }
  last_end_ = address + statement.text_size;
  ++count_;
}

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
