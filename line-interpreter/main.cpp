// line-interpreter: runs a line-dialect script (default prog.a).
#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "console.hpp"
#include "driver.hpp"

namespace {

constexpr const char* program = "line-interpreter";

// Lexing and executing: a failure of the language here is swallowed, and
// the run still ends with the elapsed-time line.
void lex_and_run(const line::Lines& strings, line::Session& session) {
  try {
    std::optional<line::LexResult> lexer_return = line::Lexer::get_lexems(strings, session);
    if (!lexer_return) {
      return;  // no program: nothing runs
    }
    line::Parser::parser(lexer_return->lexems, lexer_return->variables, lexer_return->user_functions,
                         lexer_return->used_libs, session);
  } catch (const Failure&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::reserve_standard_descriptors();  // before the window toolkit opens its sockets
  return driver::run(program, [&] {
    line::libs::initialise();
    const driver::Stopwatch stopwatch;
    line::Session session;
    const line::Lines strings =
        argc > 1 ? line::Lexer::open_file(session, argv[1]) : line::Lexer::open_file(session);
    lex_and_run(strings, session);
    console::print(stopwatch.elapsed_text());
  });
}
