// What sets one semicolon dialect apart from the other: its keyword table and
// the handful of rules that the shared lexer and executor look up here.
#pragma once

#include <string_view>
#include <vector>

namespace semicolon {

// The keyword table: one map whose only key is `func`, the keywords in order.
struct Dictionary {
  std::vector<std::string_view> func;
};

enum class SkipRule {
  hash_first,             // empty, or "#" as first character
  slash_first_or_second,  // empty, or "/" as first or second character
};

struct Declaration {
  std::string_view word;  // such as "_str"
  std::string_view tag;   // type tag of its entries, such as "str"
};

struct Dialect {
  const Dictionary& dictionary;
  SkipRule skip;
  // An empty command word, or one starting with "#", is passed over (no
  // token, no message) instead of being rejected.
  bool passes_over_blank_or_hash;
  std::vector<Declaration> declarations;
  bool plus_pair;
  std::vector<std::string_view> endings;
  bool running_out_prints_123;
  bool input_and_delete;  // the executor acts on INPUT and DELETE, not LOG alone
};

}  // namespace semicolon
