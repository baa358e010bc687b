#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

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
// their lexing); a change shows at the first include after news came in
// from outside, and a file gone by then fails.
TEST_F(TextStoreFile, ChangesShowAfterNewsFromOutside) {
  write("log(\"a\")\nend\n");
  const std::string_view first = store_.file(path_);
  EXPECT_EQ(first, "log(\"a\")\nend\n");
  EXPECT_EQ(store_.file(path_).data(), first.data());

  store_.news_from_outside();
  EXPECT_EQ(store_.file(path_).data(), first.data());

  write("log(\"longer\")\nend\n");
  store_.news_from_outside();
  EXPECT_EQ(store_.file(path_), "log(\"longer\")\nend\n");
  EXPECT_EQ(first, "log(\"a\")\nend\n");  // views of the old text stay valid

  ::unlink(path_.c_str());
  store_.news_from_outside();
  EXPECT_THROW(store_.file(path_), source_text::SourceError);
}

// Without news from outside, a change shows once the clock has moved on.
TEST_F(TextStoreFile, ChangesShowOnceTheClockMovesOn) {
  write("end\n");
  EXPECT_EQ(store_.file(path_), "end\n");
  write("log(\"b\")\nend\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(store_.file(path_), "log(\"b\")\nend\n");
}

}  // namespace
