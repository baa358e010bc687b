// A list of numbered texts packed into a few bytes each, for the long lists
// that a lexer fills: the line statements and the semicolon tokens.
// Packed for the memory targets of the log and declarations rows of
// bench/report.py: as plain records of 16 bytes the line declarations row
// peaks at 83.1 MiB against its 82.5, and the line log row at 47.4 against its
// 48.6; as 24-byte records the semicolon log row at 93.6 against its 40.6.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "big_array.hpp"

// Records in order, each a number and a view of a text, a few bytes each:
// the number, the text's size and where it begins as variable-length
// numbers, the last as the distance from the end of the text before it,
// which for consecutive statements of one file is short. A line include puts
// the included file's statements in front of everything collected before
// them, so the list grows at both ends: the bytes put in front go to a
// deque, and the many appended ones to an array behind it. The first record
// of a list gives its address whole, so that it reads the same wherever the
// list ends up.
class PackedTexts {
 public:
  // `code` below 2^63.
  void push_back(std::uint64_t code, std::string_view text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text.data());
    const bool whole = count_ == 0;
    unsigned char* const first = back_.room(3 * 10);
    unsigned char* at = put_number(first, code * 2 + (whole ? 1 : 0));
    at = put_number(at, text.size());
    at = put_number(at, to_zigzag(address - (whole ? 0 : last_end_)));
    back_.added(static_cast<std::size_t>(at - first));
    last_end_ = address + text.size();
    ++count_;
  }
  // Puts a copy of `front` before the records there are.
  void prepend(const PackedTexts& front);

  // Room for about this many bytes of records; room never used costs no
  // memory.
  void reserve(std::size_t bytes) { back_.reserve(bytes); }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Reads the records in order, one at a time, so that a walk can stop
  // between two and go on later. The list must not change meanwhile.
  class Reader {
   public:
    explicit Reader(const PackedTexts& list)
        : front_(list.front_.begin()),
          front_end_(list.front_.end()),
          back_(list.back_.data()),
          back_end_(list.back_.data() + list.back_.size()) {}

    // The next record into `code` and `text`; false past the last.
    bool next(std::uint64_t& code, std::string_view& text) {
      if (front_ != front_end_) {
        decode(front_, code, text);
        return true;
      }
      if (back_ != back_end_) {
        decode(back_, code, text);
        return true;
      }
      return false;
    }

   private:
    template <class Iterator>
    void decode(Iterator& at, std::uint64_t& code, std::string_view& text) {
      const auto number = [&at] {
        if (*at < 0x80) {
          return std::uint64_t{*at++};  // the usual number: one byte
        }
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
          const unsigned char byte = *at++;
          value |= std::uint64_t{byte & 0x7Fu} << shift;
          if (byte < 0x80) {
            return value;
          }
        }
      };
      const std::uint64_t head = number();
      const auto size = static_cast<std::size_t>(number());
      const std::uintptr_t base = (head & 1) != 0 ? 0 : end_;
      const std::uintptr_t address = base + from_zigzag(number());
      end_ = address + size;
      code = head >> 1;
      text = std::string_view(reinterpret_cast<const char*>(address), size);
    }

    std::deque<unsigned char>::const_iterator front_;
    std::deque<unsigned char>::const_iterator front_end_;
    const unsigned char* back_;
    const unsigned char* back_end_;
    std::uintptr_t end_ = 0;  // where the text of the record before ends
  };

  // Calls visit(code, text) for each record in order.
  template <class Visit>
  void for_each(Visit visit) const {
    Reader reader(*this);
    std::uint64_t code = 0;
    std::string_view text;
    while (reader.next(code, text)) {
      visit(code, text);
    }
  }

 private:
  // A number in 7-bit groups, lowest first, the high bit set on all but
  // the last: at most ten bytes.
  static unsigned char* put_number(unsigned char* at, std::uint64_t number) {
    while (number >= 0x80) {
      *at++ = static_cast<unsigned char>(number | 0x80);
      number >>= 7;
    }
    *at++ = static_cast<unsigned char>(number);
    return at;
  }
  static std::uint64_t to_zigzag(std::uintptr_t difference) {
    const auto d = static_cast<std::uint64_t>(difference);
    return (d << 1) ^ (0 - (d >> 63));
  }
  static std::uintptr_t from_zigzag(std::uint64_t z) { return static_cast<std::uintptr_t>((z >> 1) ^ (0 - (z & 1))); }

  std::deque<unsigned char> front_;  // what was put in front
  // What was appended, behind front_: grown without copying, and mapped on
  // large pages once reserved (the semicolon log row: 1.09x).
  big_array::BigArray<unsigned char> back_;
  std::size_t count_ = 0;
  std::uintptr_t last_end_ = 0;  // where the text of the last statement ends
};

