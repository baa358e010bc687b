#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console.hpp"
#include "number_text.hpp"
#include "text.hpp"
#include "whole_number.hpp"

namespace {

TEST(NumberText, FractionsAreShortestWithPointOrExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.0, "2.0"},        {2.5, "2.5"},          {0.1, "0.1"},
      {1e-05, "1e-05"},    {0.0001, "0.0001"},    {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},               {123456789012345678.0, "1.2345678901234568e+17"},
      {-0.0, "-0.0"},      {0.0, "0.0"},          {-3.25, "-3.25"},
      {1.5e-7, "1.5e-07"}, {1e100, "1e+100"},     {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text::format_fraction(c.value), c.text) << c.text;
  }
}

TEST(NumberText, WholeNumbersPrintTheirDigits) {
  EXPECT_EQ(number_text::format_whole(mpz_class("-123456789012345678901234567890")), "-123456789012345678901234567890");
  EXPECT_EQ(number_text::format_whole(mpz_class(0)), "0");
}

TEST(Text, LeftTrimRemovesTheWhiteSpaceSetOnly) {
  EXPECT_EQ(text::left_trim(" \t\n\v\f\r\x1c\x1f x "), "x ");
  EXPECT_EQ(text::left_trim("\u00a0\u2028\u3000\u0085y"), "y");
  EXPECT_EQ(text::left_trim("\u200bz"), "\u200bz");  // zero-width space is a format character
  EXPECT_EQ(text::left_trim(""), "");
}

TEST(Text, SplitKeepsEmptyPiecesAndHonoursTheLimit) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(text::split_spaces(" a  b\tc "), (V{"", "a", "", "b\tc", ""}));
  EXPECT_EQ(text::split_spaces(""), (V{""}));
  EXPECT_EQ(text::split_spaces("a b c d e", 2), (V{"a", "b"}));
  V reused{"left", "over"};
  text::split_spaces_into(reused, "x  y", 2);
  EXPECT_EQ(reused, (V{"x", ""}));
  text::split_spaces_into(reused, "");
  EXPECT_EQ(reused, (V{""}));
}

TEST(Text, ReplaceAllIsLeftmostAndNonOverlapping) {
  EXPECT_EQ(text::replace_all("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(text::replace_all("aaa", "aa", ""), "a");
  EXPECT_EQ(text::replace_all("catalog", "log", ""), "cata");
  EXPECT_EQ(text::replace_all("ab", "", "."), ".a.b.");
  EXPECT_EQ(text::replace_all("é€", "", " "), " é € ");  // characters, not bytes
  EXPECT_EQ(text::replace_all("ab", "", ""), "ab");
  const std::string word(100, 'x');
  const std::string line = word + "y" + word + word;
  EXPECT_EQ(text::replace_all(line, word, "-"), "-y--");
}

TEST(Text, ReplaceAllFindsLongWordsInRepetitiveText) {
  // Occurrences of a long word among near misses: the search must neither
  // overlap occurrences nor lose one after a partial match.
  const std::string word = std::string(299, 'a') + "b";
  const std::string near_miss(299, 'a');
  const std::string line = near_miss + word + word + "a" + near_miss + "b" + near_miss;
  EXPECT_EQ(text::replace_all(line, word, "-"), near_miss + "--" + "a-" + near_miss);
  EXPECT_EQ(text::replace_all(std::string(100000, 'a'), word, "-"), std::string(100000, 'a'));
}

TEST(Console, LongLinesPrintWhole) {
  const std::string long_line(200000, 'x');
  testing::internal::CaptureStdout();
  console::print("before");
  console::print(long_line);
  console::print("after");
  console::flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\n" + long_line + "\nafter\n");
}

// Hands out the chunks one per read, then the end of input.
struct ChunkSource {
  std::vector<std::string> chunks;
  std::size_t reads = 0;

  std::size_t operator()(char* data, std::size_t size) {
    if (reads >= chunks.size()) {
      return 0;
    }
    const std::string& chunk = chunks[reads++];
    const std::size_t n = std::min(size, chunk.size());
    std::memcpy(data, chunk.data(), n);
    return n;
  }
};

std::vector<std::string> read_all(console::LineReader& reader) {
  std::vector<std::string> lines;
  while (auto line = reader.next()) {
    lines.push_back(*line);
  }
  return lines;
}

TEST(Console, LinesEndAtLineFeedCarriageReturnOrBoth) {
  using V = std::vector<std::string>;
  const struct {
    std::string input;
    V lines;
  } cases[] = {
      {"a\nb\n", V{"a", "b"}},
      {"a\r\nb\r\n", V{"a", "b"}},
      {"a\rb\r", V{"a", "b"}},
      {"a\rb", V{"a", "b"}},
      {"last", V{"last"}},
      {"a\r", V{"a"}},
      {"\r", V{""}},
      {"a\r\r\n", V{"a", ""}},
      {"a\n\r\nb", V{"a", "", "b"}},
      {"a\n\rb\r\n\nc\r\rd\n", V{"a", "", "b", "", "c", "", "d"}},
      {"\n\n", V{"", ""}},
      {"", V{}},
      {std::string("x\0y\r\n", 5), V{std::string("x\0y", 3)}},
  };
  for (const auto& c : cases) {
    // Whole, and a byte per read so that every line end is cut at a read.
    console::LineReader whole(ChunkSource{{c.input}});
    EXPECT_EQ(read_all(whole), c.lines) << testing::PrintToString(c.input);
    ChunkSource bytes;
    for (const char byte : c.input) {
      bytes.chunks.emplace_back(1, byte);
    }
    console::LineReader bytewise(bytes);
    EXPECT_EQ(read_all(bytewise), c.lines) << "byte by byte: " << testing::PrintToString(c.input);
  }
}

TEST(Console, LineEndingInCarriageReturnIsReturnedWithoutReadingOn) {
  // Interactive input: the reader must not wait for the byte after a CR.
  auto source = std::make_shared<ChunkSource>(ChunkSource{{"a\r", "\nb\r", "\r", "c"}});
  console::LineReader reader([source](char* data, std::size_t size) { return (*source)(data, size); });
  EXPECT_EQ(reader.next(), "a");
  EXPECT_EQ(source->reads, 1u);
  EXPECT_EQ(reader.next(), "b");
  EXPECT_EQ(source->reads, 2u);
  EXPECT_EQ(reader.next(), "");
  EXPECT_EQ(source->reads, 3u);
  EXPECT_EQ(reader.next(), "c");
  EXPECT_EQ(reader.next(), std::nullopt);
}

TEST(Console, LongLinesAreReadInLinearTime) {
  // Many reads of one long line: each must search only the new bytes.
  ChunkSource source;
  source.chunks.assign(20000, std::string(1000, 'x'));
  source.chunks.push_back("\r");
  console::LineReader reader(source);
  const std::optional<std::string> line = reader.next();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), 20'000'000u);
  EXPECT_EQ(reader.next(), std::nullopt);
}

TEST(Text, NonWordCharactersFollowUnicodeCategories) {
  EXPECT_FALSE(text::has_non_word_char("abc_123"));
  EXPECT_FALSE(text::has_non_word_char("日本語٣Ωé"));
  EXPECT_TRUE(text::has_non_word_char("a b"));
  EXPECT_TRUE(text::has_non_word_char("1.5"));
  EXPECT_TRUE(text::has_non_word_char("\""));
  EXPECT_TRUE(text::has_non_word_char("€"));
  EXPECT_FALSE(text::has_non_word_char(""));
}

TEST(Text, Utf8ValidationIsStrict) {
  EXPECT_TRUE(text::is_valid_utf8("\xef\xbb\xbfok \xe2\x82\xac"));
  EXPECT_TRUE(text::is_valid_utf8(std::string("a\0b", 3)));
  EXPECT_FALSE(text::is_valid_utf8("\xff"));
  EXPECT_FALSE(text::is_valid_utf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(text::is_valid_utf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(text::is_valid_utf8("\xe2\x82"));          // cut short
}

TEST(WholeNumber, ReadsDigitsWithSignsSpacesAndUnderscores) {
  EXPECT_EQ(whole_number::read("  -007 "), mpz_class(-7));
  EXPECT_EQ(whole_number::read("+1_000"), mpz_class(1000));
  EXPECT_EQ(whole_number::read("\u00a012\u2003"), mpz_class(12));
  EXPECT_EQ(whole_number::read("123456789012345678901234567890"), mpz_class("123456789012345678901234567890"));
  for (const char* bad : {"", " ", "-", "1_", "_1", "1__0", "1.0", "1e3", "1 2", "٣", "+-1", "0x10"}) {
    EXPECT_FALSE(whole_number::read(bad).has_value()) << bad;
  }
}

}  // namespace

namespace {

TEST(Text, FindIsLinearForLongWords) {
  // A word of n 'a's and a 'b' against 2n 'a's: a naive search costs n * n.
  const std::size_t n = 2'000'000;
  const std::string word = std::string(n, 'a') + "b";
  const std::string haystack = std::string(2 * n, 'a');
  EXPECT_EQ(text::find(haystack, word), std::string_view::npos);
  EXPECT_EQ(text::find(haystack + word, word), 2 * n);
  EXPECT_EQ(text::find("xabcabc", "abc", 2), 4u);
  EXPECT_EQ(text::find("abc", "abc", 4), std::string_view::npos);
}

}  // namespace

namespace {

TEST(WholeNumber, DecimalFormIsNormal) {
  EXPECT_EQ(whole_number::read_decimal(" 007 "), "7");
  EXPECT_EQ(whole_number::read_decimal("-0_0"), "0");
  EXPECT_EQ(whole_number::read_decimal("+1_000"), "1000");
  EXPECT_EQ(whole_number::read_decimal("-000123"), "-123");
  EXPECT_FALSE(whole_number::read_decimal("1.0").has_value());
  const std::string million(1'000'000, '9');
  EXPECT_EQ(whole_number::read_decimal("-" + million), "-" + million);
}

// A text is in normal form exactly when it reads as itself.
TEST(WholeNumber, NormalFormIsWhatReadsAsItself) {
  for (const char* text : {"0", "7", "-7", "1000", "-0", "00", "07", "-07", "+7", "1_000", " 7", "7 ", "-", "",
                           "1.0", "--1", "9999999999999999999999"}) {
    const std::optional<std::string> read = whole_number::read_decimal(text);
    EXPECT_EQ(whole_number::is_normal_decimal(text), read.has_value() && *read == text) << text;
  }
}

}  // namespace
