// The semicolon lexer and executor on any bytes, for the keyword set that
// KEYWORD_SET names (full_keyword_set or core_keyword_set): standard input
// empty, standard output thrown away. Every input is lexed twice, reading
// its segments through the 64-byte masks and by search, and both results
// must be the same, and a check of it must give its findings.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check.hpp"
#include "console.hpp"
#include "diagnostics.hpp"
#include "import_func.hpp"
#include "semicolon-interpreter-core/dictionary.hpp"
#include "semicolon-interpreter/dictionary.hpp"
#include "source_text.hpp"

namespace {

const semicolon::Dialect& dialect = KEYWORD_SET::dialect;

void redirect_to_null(int fd, int flags) {
  const int null = ::open("/dev/null", flags);
  if (null < 0 || ::dup2(null, fd) < 0) {
    std::abort();
  }
  ::close(null);
}

// The result of one way of lexing, or the failure that ended it.
struct Lexed {
  std::optional<semicolon::LexResult> result;
  bool failed = false;
};

Lexed lex(std::string_view source, semicolon::scan::Path path) {
  NullDiagnostics none;
  try {
    return {semicolon::lex_text(dialect, source, none, "input", path)};
  } catch (const semicolon::LexError&) {
    return {std::nullopt, true};
  }
}

bool same_tokens(const semicolon::TokenList& a, const semicolon::TokenList& b) {
  const auto same = [](const semicolon::Token& x, const semicolon::Token& y) {
    return x.text == y.text && x.line == y.line && x.kind == y.kind && x.role == y.role;
  };
  return std::equal(a.tokens.begin(), a.tokens.end(), b.tokens.begin(), b.tokens.end(), same);
}

bool same_variables(const semicolon::Variables& a, const semicolon::Variables& b) {
  const auto in_b = [&b](const auto& entry) {
    const auto other = b.find(entry.first);
    if (other == b.end() || entry.second.has_value() != other->second.has_value()) {
      return false;
    }
    return !entry.second || (entry.second->value == other->second->value && entry.second->tag == other->second->tag);
  };
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), in_b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  redirect_to_null(STDIN_FILENO, O_RDONLY);
  redirect_to_null(STDOUT_FILENO, O_WRONLY);
  return 0;
}

// Only the failures that the drivers report may leave the lexer; the walk
// must never throw.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string source;
  try {
    source = source_text::from_bytes(std::string(reinterpret_cast<const char*>(data), size), "input");
  } catch (const source_text::SourceError&) {
    return -1;  // not UTF-8: the drivers stop before lexing
  }
  Lexed masks = lex(source, semicolon::scan::Path::masks);
  const Lexed search = lex(source, semicolon::scan::Path::search);
  if (masks.failed != search.failed || masks.result.has_value() != search.result.has_value() ||
      (masks.result && (!same_tokens(masks.result->lexems, search.result->lexems) ||
                        !same_variables(masks.result->variables, search.result->variables)))) {
    std::abort();  // the masks read the segments otherwise than the search
  }
  if (masks.result) {
    semicolon::parser(masks.result->lexems, KEYWORD_SET::dictionary, masks.result->variables);
  }
  // A check of the same text gives its findings and throws nothing.
  semicolon::check(dialect, "input", [&bytes = source](const std::string&) { return bytes; });
  console::flush();
  return 0;
}
