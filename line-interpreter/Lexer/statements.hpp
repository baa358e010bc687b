// The statement list of a lexing run, packed (see packed_texts.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "packed_texts.hpp"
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

// Statements in order, each its word and its text.
class Statements {
 public:
  void push_back(const Statement& statement) { texts_.push_back(statement.word, statement.text()); }
  // Puts a copy of `front` before the statements there are.
  void prepend(const Statements& front) { texts_.prepend(front.texts_); }

  std::size_t size() const { return texts_.size(); }

  // Reads the statements in order, one at a time, so that a walk can stop
  // between two and go on later. The list must not change meanwhile.
  class Reader {
   public:
    explicit Reader(const Statements& list) : texts_(list.texts_) {}

    // The next statement into `statement`; false past the last.
    bool next(Statement& statement) {
      std::uint64_t word = 0;
      std::string_view text;
      if (!texts_.next(word, text)) {
        return false;
      }
      statement = Statement{text.data(), static_cast<std::uint32_t>(text.size()), static_cast<WordId>(word)};
      return true;
    }

   private:
    PackedTexts::Reader texts_;
  };

  // Calls visit(statement) for each statement in order.
  template <class Visit>
  void for_each(Visit visit) const {
    texts_.for_each([&visit](std::uint64_t word, std::string_view text) {
      visit(Statement{text.data(), static_cast<std::uint32_t>(text.size()), static_cast<WordId>(word)});
    });
  }

 private:
  PackedTexts texts_;
};

}  // namespace line
