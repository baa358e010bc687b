#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Lexer/statements.hpp"

namespace {

struct Read {
  std::string_view text;
  line::WordId word;
  // The very bytes, not equal ones: the list holds views.
  bool operator==(const Read& other) const {
    return text.data() == other.text.data() && text.size() == other.text.size() && word == other.word;
  }
};

std::vector<Read> read_back(const line::Statements& statements) {
  std::vector<Read> read;
  statements.for_each([&](const line::Statement& s) { read.push_back({s.text(), s.word}); });
  return read;
}

line::Statement statement(std::string_view text, line::WordId word) {
  return {text.data(), static_cast<std::uint32_t>(text.size()), word};
}

// Texts far apart, out of order, empty and without an address, words
// beyond one byte: each comes back as it went in, also after lists are put
// in front of others, of empty ones, and twice.
TEST(LineStatements, ReadBackAsPushedAndPrepended) {
  const std::string far(100000, 'x');
  const auto heap = std::make_unique<char[]>(64);
  const std::vector<Read> first = {
      {std::string_view(far).substr(10, 5), line::log_word},
      {std::string_view(heap.get(), 3), 70000},
      {std::string_view(far).substr(2, 99990), line::string_kind},
      {std::string_view(), line::end_word},
      {"static text", 4000000000U},
  };
  line::Statements list;
  for (const Read& r : first) {
    list.push_back(statement(r.text, r.word));
  }
  EXPECT_EQ(read_back(list), first);
  EXPECT_EQ(list.size(), first.size());

  line::Statements outer;
  outer.prepend(list);  // onto an empty list, then grown behind it
  outer.push_back(statement(std::string_view(far).substr(0, 1), line::input_word));
  outer.prepend(list);
  outer.prepend(line::Statements());
  std::vector<Read> expected = first;
  expected.insert(expected.end(), first.begin(), first.end());
  expected.push_back({std::string_view(far).substr(0, 1), line::input_word});
  EXPECT_EQ(read_back(outer), expected);
  EXPECT_EQ(outer.size(), expected.size());
}

}  // namespace
