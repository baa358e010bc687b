#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console.hpp"
#include "import_func.hpp"
#include "number_text.hpp"
#include "semicolon-interpreter-core/dictionary.hpp"
#include "semicolon-interpreter/dictionary.hpp"

namespace {

using semicolon::lex_text;

// The two keyword sets exactly as the programs configure them.
const semicolon::Dialect& full = full_keyword_set::dialect;
const semicolon::Dialect& core = core_keyword_set::dialect;

std::string describe(const semicolon::Token& token) {
  if (token.kind == semicolon::Kind::command) {
    return "func " + std::string(token.text);
  }
  if (token.kind == semicolon::Kind::number) {
    return "number " + std::string(token.text);
  }
  return std::string(semicolon::type_name(token.kind)) + " '" + std::string(token.text) + "'";
}

struct Lexed {
  std::optional<semicolon::LexResult> result;
  std::string printed;
};

Lexed lex_capturing(const semicolon::Dialect& dialect, std::string_view source) {
  testing::internal::CaptureStdout();
  auto result = lex_text(dialect, source);
  console::flush();
  return {std::move(result), testing::internal::GetCapturedStdout()};
}

// Lexes and, when there is a result, walks the tokens: everything printed.
std::string run_capturing(const semicolon::Dialect& dialect, std::string_view source) {
  testing::internal::CaptureStdout();
  auto result = lex_text(dialect, source);
  if (result) {
    semicolon::parser(result->lexems, dialect.dictionary, result->variables);
  }
  console::flush();
  return testing::internal::GetCapturedStdout();
}

std::vector<std::string> tokens_of(const semicolon::Dialect& dialect, std::string_view source) {
  const auto lexed = lex_capturing(dialect, source);
  if (!lexed.result) {
    return {"no result"};
  }
  std::vector<std::string> described;
  lexed.result->lexems.tokens.for_each([&](const semicolon::Token& token) { described.push_back(describe(token)); });
  return described;
}

using Tokens = std::vector<std::string>;

struct Case {
  const char* source;
  Tokens tokens;
};

void expect_tokens(const semicolon::Dialect& dialect, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(tokens_of(dialect, c.source), c.tokens) << "source: " << c.source;
  }
}

TEST(SemicolonLexer, ValueTextDropsTheCommandWordEverywhere) {
  expect_tokens(full, {
      {"LOG \"LOG\";END;", {"func LOG", "func END"}},
      {"LOG \"LOGIN\";END;", {"func LOG", "string ' IN'", "func END"}},
      {"LOG \"a\"\nEND;", {"no result"}},  // the missing ";" joins END into the text
      {"LOG \"a\"\nEND;END;", {"func LOG", "string 'a\nEND'", "func END"}},
      {"LOG x ;END;", {"func LOG", "undefined 'x '", "func END"}},
      {"LOG x\"y;END;", {"func LOG", "string 'xy'", "func END"}},
      {"LOG \"\";LOG \"  \";END;", {"func LOG", "func LOG", "func END"}},
      {"LOG  \" a\" ;END;", {"func LOG", "string ' a '", "func END"}},
      {"LOG;\nLOG \"a\";\nEND;\n", {"func LOG", "func LOG", "string 'a'", "func END"}},
      {"FUNC;CLOSE;", {"func FUNC", "func CLOSE"}},
  });
}

TEST(SemicolonLexer, NumbersAreWholeAndExact) {
  const std::string fifty(50, '9');
  expect_tokens(full, {
      {"LOG 007;LOG -5;LOG 1_000;LOG +0;END;", {"func LOG", "number 7", "func LOG", "number -5", "func LOG",
                                               "number 1000", "func LOG", "number 0", "func END"}},
      {"LOG 1.5;LOG 1 2;LOG -;LOG 1__0;END;", {"func LOG", "undefined '1.5'", "func LOG", "undefined '1 2'",
                                              "func LOG", "undefined '-'", "func LOG", "undefined '1__0'",
                                              "func END"}},
  });
  EXPECT_EQ(tokens_of(full, "LOG " + fifty + ";END;"), (Tokens{"func LOG", "number " + fifty, "func END"}));
  const std::string huge = "-" + std::string(100000, '7');
  EXPECT_EQ(tokens_of(full, "LOG " + huge + ";END;"), (Tokens{"func LOG", "number " + huge, "func END"}));
}

TEST(SemicolonLexer, FullSetPassesOverBlankAndHashCommandWords) {
  expect_tokens(full, {
      // the second statement's command word is empty: a space follows every character
      {"LOG 1; LOG 2;END;", {"func LOG", "number 1", "undefined 'L O G   2 '", "func END"}},
      {"LOG 1; 5;END;", {"func LOG", "number 1", "number 5", "func END"}},
      {"LOG;\n# two words;END;", {"func LOG", "undefined 'two words'", "func END"}},
      {"LOG 1;\n# note\nLOG 2;END;", {"func LOG", "number 1", "undefined 'note\nLOG 2'", "func END"}},
      {"# heading\nLOG 1;LOG 2;END;", {"func LOG", "number 2", "func END"}},
      {";;LOG 1;END;", {"func LOG", "number 1", "func END"}},
      {"\n\t LOG 1;END;", {"func LOG", "number 1", "func END"}},
  });
}

TEST(SemicolonLexer, RejectedWordsAndRunningOutGiveNoResult) {
  expect_tokens(full, {
      {"log 1;END;", {"no result"}},
      {"LOG\n1;END;", {"no result"}},
      {"LOG\t1;END;", {"no result"}},
      {"_num x equ 1;END;", {"no result"}},
      {"// note;END;", {"no result"}},
      {"LOG 1;", {"no result"}},
      {"", {"no result"}},
      {";;;", {"no result"}},
      {"LOG 1;END\n", {"no result"}},
      {"END;log 1;_str x;", {"func END"}},  // nothing after the ending is read
  });
  expect_tokens(core, {
      {"CLOSE;", {"no result"}},
      {"LOG 1; LOG 2;END;", {"no result"}},
      {"# note;END;", {"no result"}},
      {"LOG 1;\n", {"no result"}},
  });
}

TEST(SemicolonLexer, PrintsWhatItRejectsAndOneLineWhenRunningOut) {
  const struct {
    const semicolon::Dialect& dialect;
    const char* source;
    const char* printed;
  } cases[] = {
      {full, "LOG 1;log 2;LOG 3;", "Command log not found!\n"},
      {full, "LOG\n1;", "Command LOG\n1 not found!\n"},
      {full, "LOG 1;", "123\n"},
      {full, "", "123\n"},
      {full, "LOG 1;\n", "123\n"},
      {full, "END;log;", ""},
      {core, "LOG 1;", ""},
      {core, "LOG 1;\n", "Command  not found!\n"},
      {core, "LOG 1; LOG 2;END;", "Command  not found!\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lex_capturing(c.dialect, c.source).printed, c.printed) << c.source;
  }
}

TEST(SemicolonLexer, CoreSetSkipsSlashComments) {
  expect_tokens(core, {
      {"x/yz;LOG 1;END;", {"func LOG", "number 1", "func END"}},
      {"/ note LOG 9;LOG 1;END;", {"func LOG", "number 1", "func END"}},
      {"LOG 1;\n// note;END;", {"func LOG", "number 1", "func END"}},
      {"LOG 1; // note;END;", {"func LOG", "number 1", "func END"}},
      {"é/;END;", {"func END"}},  // the second character, not the second byte
      {"LOG 1;\n\n// note;END;", {"no result"}},
      {"LOG 1;\n  // note;END;", {"no result"}},
      {"_num n equ 1;END;", {"func _num", "undefined 'n equ 1'", "func END"}},
  });
}

TEST(SemicolonLexer, DeclarationsStoreTheFourthWordAsText) {
  auto result = lex_text(full, "_str a equ \"two words\";_int n equ 1.5;_float f equ x;"
                               "_str a2 equ \"x\"y\"; _str b equ z;_str e equ ;_str skip is 1;"
                               "_str late equ 1;_str late equ 2;END;");
  ASSERT_TRUE(result);
  const auto& v = result->variables;
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> expected = {
      {"a", {"two", "str"}}, {"n", {"1.5", "int"}},  {"f", {"x", "float"}},
      {"a2", {"xy", "str"}}, {"e", {"", "str"}},     {"late", {"2", "str"}},
  };
  for (const auto& [name, slot] : expected) {
    const auto entry = v.find(name);
    ASSERT_TRUE(entry && *entry) << name;
    EXPECT_EQ((*entry)->value, slot.first) << name;
    EXPECT_EQ((*entry)->tag, slot.second) << name;
  }
  EXPECT_FALSE(v.contains("skip"));
  EXPECT_FALSE(v.contains("b"));  // its command word was empty, so it declared nothing
  EXPECT_EQ(v.size(), expected.size());
  EXPECT_EQ(tokens_of(full, "_str a equ \"two words\";END;"),
            (Tokens{"func _str", "string 'a equ two words'", "func END"}));
}

TEST(SemicolonLexer, ShortDeclarationsFail) {
  for (const char* source : {"_str x;END;", "_str;END;", "_int x equ;END;", "LOG 1;_float;END;"}) {
    EXPECT_THROW(lex_text(full, source), semicolon::LexError) << source;
  }
  EXPECT_THROW(lex_text(core, "_num x equ;END;"), semicolon::LexError);
}

TEST(SemicolonLexer, PlusPairStoresAnEntryWithoutValue) {
  auto [result, printed] =
      lex_capturing(full, "_str a equ 1;_str b equ 2;LOG a + b;LOG a + c;LOG c + a;LOG a+b;LOG a + b;END a + a;");
  ASSERT_TRUE(result);
  EXPECT_EQ(printed, "123\n123\n123\n");
  const auto& v = result->variables;
  ASSERT_TRUE(v.contains("a+b"));
  EXPECT_FALSE(*v.find("a+b"));
  ASSERT_TRUE(v.contains("a+a"));  // made by the ending statement itself
  EXPECT_FALSE(v.contains("a+c"));
  EXPECT_FALSE(v.contains("c+a"));
  EXPECT_EQ(v.size(), 4U);
  EXPECT_EQ(tokens_of(full, "_str a equ 1;LOG a + a;END;"),
            (Tokens{"func _str", "undefined 'a equ 1'", "func LOG", "undefined 'a + a'", "func END"}));
  const auto core_lexed = lex_capturing(core, "_str a equ 1;LOG a + a;END;");
  ASSERT_TRUE(core_lexed.result);
  EXPECT_FALSE(core_lexed.result->variables.contains("a+a"));
  EXPECT_EQ(core_lexed.printed, "");
}

// The segments are read through 64-byte masks where a statement fits in
// one window and by search otherwise; statements that straddle a window's
// edge at every offset lex alike both ways.
TEST(SemicolonScan, MasksAndSearchLexAlike) {
  const char* statements[] = {"LOG \"a\"b\";", "LOG \"quoted\";", "LOG x LOG y;", "_str v equ \"w\"x;",
                              "LOG a + b;", "# two words;", " LOG 1;", "LOG;", "LOG 007;"};
  for (std::size_t pad = 0; pad < 70; ++pad) {
    std::string source = "_str a equ 1;_str b equ 2;" + std::string(pad, '\n');
    for (const char* statement : statements) {
      source += statement;
    }
    source += std::string(pad, 'x') + " 1;END;";
    NullDiagnostics none;
    testing::internal::CaptureStdout();
    const auto masks = lex_text(full, source, none, "", semicolon::scan::Path::masks);
    const auto search = lex_text(full, source, none, "", semicolon::scan::Path::search);
    console::flush();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(masks.has_value(), search.has_value()) << pad;
    if (!masks) {
      continue;
    }
    std::vector<std::string> a;
    std::vector<std::string> b;
    masks->lexems.tokens.for_each([&](const semicolon::Token& token) { a.push_back(describe(token)); });
    search->lexems.tokens.for_each([&](const semicolon::Token& token) { b.push_back(describe(token)); });
    EXPECT_EQ(a, b) << pad;
    EXPECT_EQ(masks->variables.size(), search->variables.size()) << pad;
    EXPECT_EQ((*masks->variables.find("v"))->value, "wx") << pad;
  }
}

// Lexing finds most names that a LOG gives; the others, declared further
// down, are looked up by the walk.
TEST(SemicolonExecutor, ManyDeclarationsAreFoundFromAnywhere) {
  std::string source;
  for (int i = 0; i < 5000; ++i) {
    source.append("_str v").append(std::to_string(i)).append(" equ w").append(std::to_string(i)).append(";\n");
  }
  source += "LOG v4999;\nLOG v0;\nLOG v2500;\nLOG later;\n_str later equ l;\nDELETE v0;\nLOG v17;\nLOG v0;\nEND;\n";
  EXPECT_EQ(run_capturing(full, source), "w4999\nw0\nw2500\nl\nw17\nVariable v0 not exist!\n");
}

TEST(SemicolonExecutor, EachSetActsOnItsOwnKeywords) {
  const struct {
    const semicolon::Dialect& dialect;
    const char* source;
    const char* printed;
  } cases[] = {
      {full, "_str a equ 1;LOG a;DELETE a;DELETE a;LOG \"x\";LOG a;LOG \"never\";END;",
       "1\nVariable a not exist!\nx\nVariable a not exist!\n"},
      // keywords that the executor does not act on do nothing, even with a value
      {full, "FUNC \"f\";_int n equ 2;DELETE 5;DELETE \"n\";LOG n;END;", "Variable n not exist!\n"},
      {full, "_float f equ 2;FUNC 1;DELETE 5;LOG f;CLOSE \"c\";", "2\n"},
      {full, "LOG;LOG \"a\";END;", "a\n"},  // a command acts only on the value right after it
      {core, "_num n equ 2;LOG n;LOG \"b\";END \"e\";", "2\nb\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_capturing(c.dialect, c.source), c.printed) << c.source;
  }
}

// A table of other words: what a keyword does follows its row's role, not
// its spelling.
const semicolon::Dictionary renamed_dictionary{{
    {"SAY", semicolon::Role::log, ""},
    {"LOG", semicolon::Role::inert, ""},
    {"DROP", semicolon::Role::remove, ""},
    {"_txt", semicolon::Role::declaration, "txt"},
    {"STOP", semicolon::Role::ending, ""},
    {"END", semicolon::Role::inert, ""},
}};
const semicolon::Dialect renamed{
    .dictionary = renamed_dictionary,
    .skip = semicolon::SkipRule::hash_first,
    .passes_over_blank_or_hash = false,
    .plus_pair = false,
    .running_out_prints_123 = false,
    .running_out_report = "",
};

TEST(SemicolonRoles, KeywordsActAsTheirRowsSay) {
  EXPECT_EQ(run_capturing(renamed, "_txt a equ hi;SAY a;LOG a;END;SAY \"x\";DROP a;SAY a;SAY \"never\";STOP;"),
            "hi\nx\nVariable a not exist!\n");
  EXPECT_EQ(tokens_of(renamed, "END;STOP;nope;"), (Tokens{"func END", "func STOP"}));
  EXPECT_EQ(tokens_of(renamed, "END;"), (Tokens{"no result"}));
  EXPECT_EQ(tokens_of(renamed, "_str a equ 1;STOP;"), (Tokens{"no result"}));
  const auto result = lex_text(renamed, "_txt a equ hi;STOP;");
  ASSERT_TRUE(result);
  const auto entry = result->variables.find("a");
  ASSERT_TRUE(entry && *entry);
  EXPECT_EQ((*entry)->tag, "txt");
  EXPECT_THROW(lex_text(renamed, "_txt a;STOP;"), semicolon::LexError);
}

}  // namespace
