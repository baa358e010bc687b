// line-interpreter: runs a line-dialect script (default prog.a).
#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "console.hpp"
#include "driver.hpp"
#include "source_text.hpp"

namespace {

constexpr const char* program = "line-interpreter";

// Lexing and executing: whatever fails here is swallowed, and the run still
// ends with the elapsed-time line.
void lex_and_run(const line::Lines& strings) {
  try {
    line::Limits limits;
    limits.scale_to(strings);
    std::optional<line::LexResult> lexer_return = line::Lexer::get_lexems(strings, limits);
    if (!lexer_return) {
      return;  // no program: nothing runs
    }
    line::Parser::parser(lexer_return->lexems, lexer_return->variables, lexer_return->user_functions,
                         lexer_return->used_libs, limits);
  } catch (const std::exception&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::reserve_standard_descriptors();  // before the window toolkit opens its sockets
  try {
    line::libs::initialise();
  } catch (const std::exception& error) {
    return driver::stop(program, error.what());
  }
  const driver::Stopwatch stopwatch;
  line::Lines strings;
  try {
    strings = argc > 1 ? line::Lexer::open_file(argv[1]) : line::Lexer::open_file();
  } catch (const source_text::SourceError& error) {
    return driver::stop(program, error.what());
  }
  lex_and_run(strings);
  console::print(stopwatch.elapsed_text());
  return driver::finish(program);
}
