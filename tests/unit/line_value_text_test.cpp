#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Lexer/lexer.hpp"
#include "Lexer/scan.hpp"
#include "Lexer/text_store.hpp"

namespace {

struct ValueCase {
  const char* line;
  // Where the lexer sliced the command word out of the line, and its
  // length; a negative start gives the word as a separate text.
  int start;
  const char* word;
  const char* value;
};

// The line without every occurrence of the word (found left to right, not
// overlapping), left-trimmed, without parentheses.
TEST(LineValueText, DropsOccurrencesThenTrimsThenDropsParentheses) {
  const ValueCase cases[] = {
      {"log(\"message number 0000123\")", 0, "log", "\"message number 0000123\""},
      {"log(\"log\")", 0, "log", "\"\""},
      {"log(catalog)", 0, "log", "cata"},
      {"log(x)log", 0, "log", "x"},
      {"log(lollipop log l)", 0, "log", "lollipop  l"},
      {"log  ( a ) b", 0, "log", " a  b"},
      {"log (  x)", 0, "log", "  x"},
      {"\u00a0log( x)", 2, "log", " x"},
      {"lologlog(x)", -1, "log", "lox"},
      {"lologg", -1, "log", "log"},
      {"aaa(b)", -1, "aa", "ab"},
      {"  (a)b", 0, "", "ab"},
      {"log", 0, "log", ""},
      {"log()", 0, "log", ""},
      {"log( x )", 0, "log", " x "},
      {"log(a(b)", 0, "log", "ab"},
      {"log(\"x\") ", 0, "log", "\"x\" "},
      {"x(y)", -1, "", "xy"},
  };
  for (const ValueCase& c : cases) {
    const std::string_view line = c.line;
    const std::string separate = c.word;
    const std::string_view word =
        c.start >= 0 ? line.substr(static_cast<std::size_t>(c.start), separate.size()) : std::string_view(separate);
    line::TextStore store;
    EXPECT_EQ(line::value_text(line, word, store), c.value) << "line " << c.line << ", word " << c.word;
    EXPECT_EQ(line::value_text_by_rule(line, word, store), c.value) << "line " << c.line << ", word " << c.word;
  }
}

// The eight-bytes-at-once searches find what the byte-by-byte ones find,
// from every start, with the byte sought at every place around the
// eight-byte steps, and none at all.
TEST(LineScan, AgreesWithPlainSearch) {
  namespace scan = line::scan;
  const std::string base(40, 'x');
  for (const char sought : {' ', '(', ')', 'l', 'm', '\t', '\0', '\x80'}) {
    for (std::size_t at = 0; at <= base.size(); ++at) {
      std::string text = base;
      if (at < text.size()) {
        text[at] = sought;
      }
      const std::string_view view = text;
      for (std::size_t from = 0; from <= view.size(); ++from) {
        EXPECT_EQ(scan::find_space_or_paren(view, from), scan::plain::find_space_or_paren(view, from))
            << int{sought} << " at " << at << " from " << from;
        EXPECT_EQ(scan::find_paren_or(view, from, 'l'), scan::plain::find_paren_or(view, from, 'l'))
            << int{sought} << " at " << at << " from " << from;
      }
    }
  }
}

}  // namespace
