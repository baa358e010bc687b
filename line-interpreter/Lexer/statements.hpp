// The statement list of a lexing run.
// Packed for the memory targets of the declarations and log rows of
// bench/report.py: as plain records of 16 bytes the declarations row peaks at
// 83.1 MiB against its 82.5, and the log row at 47.4 against its 48.6.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "words.hpp"

namespace line {

// One statement: a command statement (its command word and value text) or
// a declaration statement (its kind word and the variable's name), told
// apart by the word. The text is a view into the run's text store, which
// also tells the line it came from.
struct Statement {
  const char* text_data;
  std::uint32_t text_size;
  WordId word;

  bool is_declaration() const { return is_kind(word); }
  std::string_view text() const { return {text_data, text_size}; }
};

// Statements in order, a few bytes each: the word, the size and where the
// text begins as variable-length numbers, the last as the distance from the
// end of the text before it, which for consecutive lines of one file is
// short. An include puts the included file's statements in front of
// everything collected before them, so the list grows at both ends: the
// bytes put in front go to a deque, and the many appended ones to an array
// behind it. The first statement of a list gives its address whole, so that
// it reads the same wherever the list ends up.
class Statements {
 public:
  void push_back(const Statement& statement) {
    const auto address = reinterpret_cast<std::uintptr_t>(statement.text_data);
    const bool whole = count_ == 0;
    append_number(std::uint64_t{statement.word} * 2 + (whole ? 1 : 0));
    append_number(statement.text_size);
    append_number(to_zigzag(address - (whole ? 0 : last_end_)));
    last_end_ = address + statement.text_size;
    ++count_;
  }
  // Puts a copy of `front` before the statements there are.
  void prepend(const Statements& front);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void shrink_to_fit() {
    front_.shrink_to_fit();
    back_.shrink_to_fit();
  }

  // Reads the statements in order, one at a time, so that a walk can stop
  // between two and go on later. The list must not change meanwhile.
  class Reader {
   public:
    explicit Reader(const Statements& list)
        : front_(list.front_.begin()), front_end_(list.front_.end()),
          back_(list.back_.data()), back_end_(list.back_.data() + list.back_.size()) {}

    // The next statement into `statement`; false past the last.
    bool next(Statement& statement) {
      if (front_ != front_end_) {
        statement = decode(front_);
        return true;
      }
      if (back_ != back_end_) {
        statement = decode(back_);
        return true;
      }
      return false;
    }

   private:
    template <class Iterator>
    Statement decode(Iterator& at) {
      const auto number = [&at] {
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
      const auto size = static_cast<std::uint32_t>(number());
      const std::uintptr_t base = (head & 1) != 0 ? 0 : end_;
      const std::uintptr_t address = base + from_zigzag(number());
      end_ = address + size;
      return Statement{reinterpret_cast<const char*>(address), size, static_cast<WordId>(head >> 1)};
    }

    std::deque<unsigned char>::const_iterator front_;
    std::deque<unsigned char>::const_iterator front_end_;
    const unsigned char* back_;
    const unsigned char* back_end_;
    std::uintptr_t end_ = 0;  // where the text of the statement before ends
  };

  // Calls visit(statement) for each statement in order.
  template <class Visit>
  void for_each(Visit visit) const {
    Reader reader(*this);
    Statement statement{};
    while (reader.next(statement)) {
      visit(statement);
    }
  }

 private:
  // A number in 7-bit groups, lowest first, the high bit set on all but
  // the last: at most ten bytes.
  void append_number(std::uint64_t number) {
    while (number >= 0x80) {
      back_.push_back(static_cast<unsigned char>(number | 0x80));
      number >>= 7;
    }
    back_.push_back(static_cast<unsigned char>(number));
  }
  static std::uint64_t to_zigzag(std::uintptr_t difference) {
    const auto d = static_cast<std::uint64_t>(difference);
    return (d << 1) ^ (0 - (d >> 63));
  }
  static std::uintptr_t from_zigzag(std::uint64_t z) { return static_cast<std::uintptr_t>((z >> 1) ^ (0 - (z & 1))); }

  std::deque<unsigned char> front_;  // what was put in front
  std::vector<unsigned char> back_;  // what was appended, behind front_
  std::size_t count_ = 0;
  std::uintptr_t last_end_ = 0;  // where the text of the last statement ends
};

}  // namespace line
