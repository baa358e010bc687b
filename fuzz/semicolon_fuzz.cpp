// The semicolon lexer and executor on any bytes, for the keyword set that
// KEYWORD_SET names (full_keyword_set or core_keyword_set): standard input
// empty, standard output thrown away. Every input is lexed twice, reading
// its segments through the 64-byte masks and by search, and both results
// must be the same, and a check of it must give its findings.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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
  const auto listed = [](const semicolon::Tokens& tokens) {
    std::vector<std::tuple<std::string_view, std::uint32_t, semicolon::Kind, semicolon::Role>> list;
    tokens.for_each([&](const semicolon::Token& t) { list.emplace_back(t.text, t.line, t.kind, t.role); });
    return list;
  };
  return listed(a.tokens) == listed(b.tokens);
}

bool same_variables(const semicolon::Variables& a, const semicolon::Variables& b) {
  bool same = a.size() == b.size();
  a.for_each([&](std::string_view name, const semicolon::Entry& entry) {
    const auto other = b.find(name);
    same = same && other && entry.has_value() == other->has_value() &&
           (!entry || (entry->value == (*other)->value && entry->tag == (*other)->tag));
  });
  return same;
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
