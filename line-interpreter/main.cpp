// line-interpreter: runs a line-dialect script (default prog.a).
#include <chrono>
#include <iostream>

#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "console.hpp"
#include "number_text.hpp"
#include "source_text.hpp"

namespace {

constexpr const char* program = "line-interpreter";

int report(const std::exception& error) {
  std::cerr << program << ": " << error.what() << '\n';
  return 1;
}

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
    return report(error);
  }
  // Monotonic, so that a clock set back during the run cannot show a negative time.
  const auto start_time = std::chrono::steady_clock::now();
  line::Lines strings;
  try {
    strings = argc > 1 ? line::Lexer::open_file(argv[1]) : line::Lexer::open_file();
  } catch (const source_text::SourceError& error) {
    return report(error);
  }
  lex_and_run(strings);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_time;
  console::print(number_text::format_fraction(elapsed.count()));
  return console::finish(program) ? 0 : 1;
}
