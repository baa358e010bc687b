// The semicolon lexer and executor on any bytes, for the keyword set that
// KEYWORD_SET names (full_keyword_set or core_keyword_set): standard input
// empty, standard output thrown away.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console.hpp"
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
  std::optional<semicolon::LexResult> result;
  try {
    result = semicolon::lex_text(dialect, source);
  } catch (const semicolon::LexError&) {
    return 0;
  }
  if (result) {
    semicolon::parser(result->lexems, KEYWORD_SET::dictionary, result->variables);
  }
  console::flush();
  return 0;
}
