// What sets one semicolon dialect apart from the other: its keyword table,
// which says what each keyword does, and the few rules that belong to no
// keyword.
#pragma once

#include <string_view>
#include <vector>

namespace semicolon {

// What a keyword does besides making its command token. The lexer acts on
// declarations and endings, the executor on the rest.
enum class Role {
  log,          // prints its value, or the variable that the value names
  input,        // reads a line into the variable that its value names
  remove,       // removes the variable that its value names
  declaration,  // declares a variable whose entries get the row's type tag
  ending,       // lexing stops after its statement
  inert,        // nothing more
};

struct Keyword {
  std::string_view word;  // matched exactly: case-sensitive, untrimmed
  Role role;
  std::string_view tag;  // type tag of a declaration's entries; empty for other roles
};

// The keyword table: its `func` list holds one row per keyword, in order.
struct Dictionary {
  std::vector<Keyword> func;
};

// Which segments are comments, lexed as if they were not there. A segment
// is the text between two ";", untrimmed, so a comment sign after a line
// feed or a space does not count.
enum class SkipRule {
  hash_first,             // empty, or "#" as first character
  slash_first_or_second,  // empty, or "/" as first or second character
};

struct Dialect {
  const Dictionary& dictionary;
  SkipRule skip;
  // An empty command word, or one starting with "#", is passed over (no
  // token, no message) instead of being rejected.
  bool passes_over_blank_or_hash;
  bool plus_pair;
  bool running_out_prints_123;
  // The -W report of a script whose segments run out before an ending
  // keyword, when the run goes on after it; empty for none.
  std::string_view running_out_report;
};

}  // namespace semicolon
