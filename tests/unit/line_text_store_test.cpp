#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Lexer/text_store.hpp"
#include "source_text.hpp"

namespace {

class TextStoreFile : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/text-store-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = name;
  }
  void TearDown() override { ::unlink(path_.c_str()); }

  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary | std::ios::trunc) << text; }

  std::string path_;
  line::TextStore store_;
};

// An unchanged file keeps its very text (which is what lets includes share
// their lexing); a file is checked on disk once until files are to be
// checked again, then a change shows, and a file gone by then fails.
TEST_F(TextStoreFile, ChangesShowOnceFilesAreCheckedAgain) {
  write("log(\"a\")\nend\n");
  const std::string_view first = store_.file(path_);
  EXPECT_EQ(first, "log(\"a\")\nend\n");
  EXPECT_EQ(store_.file(path_).data(), first.data());

  store_.check_files_again();
  EXPECT_EQ(store_.file(path_).data(), first.data());

  write("log(\"longer\")\nend\n");
  EXPECT_EQ(store_.file(path_).data(), first.data());  // not checked again yet
  store_.check_files_again();
  EXPECT_EQ(store_.file(path_), "log(\"longer\")\nend\n");
  EXPECT_EQ(first, "log(\"a\")\nend\n");  // views of the old text stay valid

  ::unlink(path_.c_str());
  store_.check_files_again();
  EXPECT_THROW(store_.file(path_), source_text::SourceError);
}

// A view into a file's text, or into a text built from one of its lines,
// stands at that line; any other text has no place.
TEST_F(TextStoreFile, PositionsOfViews) {
  write("a\nlog(x)log\n\nend");
  const std::string_view text = store_.file(path_);
  const std::string_view second = text.substr(2, 9);
  const std::string_view built = store_.keep_for(second, "x");
  const struct {
    std::string_view view;
    std::size_t line;
  } cases[] = {
      {text.substr(0, 1), 1}, {second.substr(4, 1), 2}, {second.substr(9, 0), 2},
      {built, 2},             {text.substr(13, 3), 4},  {text.substr(16, 0), 4},
  };
  for (const auto& c : cases) {
    const Position place = store_.position_of(c.view);
    EXPECT_EQ(place.file, path_) << c.view;
    EXPECT_EQ(place.line, c.line) << c.view;
  }
  const std::string elsewhere = "x";
  EXPECT_TRUE(store_.position_of(elsewhere).file.empty());
  EXPECT_EQ(store_.keep_for(second, "ignored").data(), built.data());  // once per line
}

}  // namespace
