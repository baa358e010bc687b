// The checkers as an editor's server calls them: files come from a reader
// that holds texts not on disk, and a check prints nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Checker/check.hpp"
#include "check.hpp"
#include "console.hpp"
#include "semicolon-interpreter-core/dictionary.hpp"

namespace {

// Texts by path, as an editor holds them; any other path is no file.
source_text::Reader reader_of(const std::map<std::string, std::string>& files) {
  return [files](const std::string& path) {
    const auto file = files.find(path);
    if (file == files.end()) {
      throw source_text::SourceError("cannot read '" + path + "': not open");
    }
    return file->second;
  };
}

std::vector<std::string> lines_of(const check::Findings& findings) {
  std::vector<std::string> lines;
  for (const check::Finding& finding : findings.list) {
    lines.push_back(check::format(findings, finding));
  }
  return lines;
}

// Checks with output captured: a check must print none of what lexing prints.
template <class Check>
std::vector<std::string> checked_silently(Check check) {
  testing::internal::CaptureStdout();
  const check::Findings findings = check();
  console::flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  return lines_of(findings);
}

// A report made again (an include lexed twice) is kept once, where it was
// first made; one without a place stands at the first line of the script.
TEST(Check, CollectorKeepsEachFindingOnceInOrder) {
  check::Collector found("prog.a");
  found.report({"lib.a", 2, 5}, "log", "a");
  found.report({}, "end of script", "b");
  found.report({"lib.a", 2, 5}, "log", "a");
  found.report({"lib.a", 2, 6}, "log", "a");
  EXPECT_TRUE(found.has_line("lib.a", 2));
  EXPECT_FALSE(found.has_line("prog.a", 2));
  const check::Findings findings = found.take();
  EXPECT_EQ(lines_of(findings), (std::vector<std::string>{
                                    "lib.a:2:5: warning: log: a",
                                    "prog.a:1:1: warning: end of script: b",
                                    "lib.a:2:6: warning: log: a",
                                }));
  EXPECT_EQ(findings.files, (std::vector<std::string>{"lib.a", "prog.a"}));
}

TEST(Check, LineScriptAndIncludesComeFromTheReader) {
  const auto read = reader_of({
      {"/unsaved/prog.a", "_include(/unsaved/lib.a)\n_include(/unsaved/gone.a)\nend\n"},
      {"/unsaved/lib.a", "log(\"x\")\r\n\tlgo(\"y\")\r\nend\r\n"},
  });
  EXPECT_EQ(checked_silently([&] { return line::check("/unsaved/prog.a", read); }),
            (std::vector<std::string>{
                "/unsaved/lib.a:2:1: warning: lgo: not a known command word here, so lexing stops and nothing runs",
                "/unsaved/prog.a:1:1: warning: _include: '/unsaved/lib.a' holds no program: its lexing stops at a "
                "word it does not know",
            }));
  const auto only_missing = reader_of({{"p.a", "_include(gone.a)\nend\n"}});
  EXPECT_EQ(checked_silently([&] { return line::check("p.a", only_missing); }),
            (std::vector<std::string>{"p.a:1:1: warning: _include: cannot read 'gone.a': not open"}));
  EXPECT_THROW(line::check("not-open.a", only_missing), source_text::SourceError);
}

TEST(Check, SemicolonScriptComesFromTheReader) {
  const auto read = reader_of({{"s.semi", "// a comment;\nLOG \"a\"; LOG nothing;\nEND;"}});
  EXPECT_EQ(checked_silently([&] { return semicolon::check(core_keyword_set::dialect, "s.semi", read); }),
            (std::vector<std::string>{
                "s.semi:2:10: warning: statement: its command word is empty, which is no keyword, so lexing stops "
                "and nothing runs",
            }));
}

}  // namespace
