// The language server's positions and word search, on texts that are not
// ASCII and on places the protocol allows past the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document.hpp"
#include "outline.hpp"

namespace {

using lsp::Document;
using lsp::Encoding;
using lsp::Place;

// "é" is two bytes and one UTF-16 unit; the emoji four bytes and two units.
const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z\nsecond\n";

TEST(LanguageServerDocument, PlacesToOffsetsByEncoding) {
  struct Case {
    Encoding encoding;
    Place place;
    std::size_t offset;
    bool round_trip;  // the offset gives the place back
  };
  const std::vector<Case> cases{
      {Encoding::utf16, {0, 2}, 3, true},    // after é
      {Encoding::utf16, {0, 4}, 7, true},    // after the emoji
      {Encoding::utf16, {0, 3}, 3, false},   // inside the surrogate pair: its start
      {Encoding::utf16, {0, 99}, 8, false},  // past the line's end: its end
      {Encoding::utf16, {7, 0}, 16, false},  // past the last line: the text's end
      {Encoding::utf8, {0, 7}, 7, true},
      {Encoding::utf8, {1, 3}, 12, true},
  };
  for (const Case& c : cases) {
    const Document document(text, c.encoding);
    EXPECT_EQ(document.offset_of(c.place), c.offset) << c.place.line << ":" << c.place.character;
    if (c.round_trip) {
      const Place back = document.place_of(c.offset);
      EXPECT_EQ(back.line, c.place.line);
      EXPECT_EQ(back.character, c.place.character);
    }
  }
}

TEST(LanguageServerDocument, ReplacesASpanAcrossLines) {
  Document document(text, Encoding::utf16);
  document.replace({{0, 4}, {1, 3}}, "-");
  EXPECT_EQ(document.text(), "a\xC3\xA9\xF0\x9F\x98\x80-ond\n");
  EXPECT_EQ(document.line_count(), 2u);
  EXPECT_EQ(document.line(0), "a\xC3\xA9\xF0\x9F\x98\x80-ond");
}

TEST(LanguageServerOutline, FindsWholeWordsOnly) {
  EXPECT_EQ(lsp::occurrences("catalog log log_x (log) \xC3\xA9log", "log"), (std::vector<std::size_t>{8, 19}));
  EXPECT_EQ(lsp::word_at("x canvas.create-line(1)", 5), "canvas.create-line");
  EXPECT_EQ(lsp::word_at("log(n)", 4), "n");
}

}  // namespace
