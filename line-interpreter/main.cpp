// line-interpreter: runs a line-dialect script (default prog.a).
#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "deep_stack.hpp"
#include "driver.hpp"
#include "warnings.hpp"

namespace {

// Calls nest 1000 deep, each lexing its body: a few KiB of stack a level in
// an optimised build, ten times that with the sanitizers.
constexpr std::size_t stack_bytes = std::size_t{64} << 20;

constexpr command_line::Program program{
    "line-interpreter", false,
    "Runs a line-dialect SCRIPT (default: prog.a in the working directory), then prints the elapsed time."};

// Lexing and executing: a failure of the language here is swallowed, and
// the run still ends with the elapsed-time line. The lex result is the
// caller's, so that freeing it never counts in the time.
void lex_and_run(const std::string& path, const line::Lines& strings, line::Session& session,
                 std::optional<line::LexResult>& lexer_return) {
  try {
    lexer_return = line::Lexer::get_lexems(strings, session);
    if (!lexer_return) {
      if (session.warnings && session.ran_out) {
        warnings::report(path + ": end of script", "no end line, so nothing runs");
      }
      return;  // no program: nothing runs
    }
    line::Parser::parser(lexer_return->lexems, lexer_return->variables, lexer_return->user_functions,
                         lexer_return->used_libs, session, lexer_return->origins);
  } catch (const Failure& failure) {
    if (session.warnings) {
      warnings::report(failure.where().empty() ? program.name : std::string_view(failure.where()), failure.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::reserve_standard_descriptors();  // before the window toolkit opens its sockets
  const command_line::Request request = command_line::read(argc, argv);
  if (const auto status = command_line::answer(program, request)) {
    return *status;  // help, version or a wrong option: no window needed
  }
  deep_stack::run_program(stack_bytes, [&] {
    return driver::run(program.name, [&] {
      line::libs::initialise();
      const driver::Stopwatch stopwatch;
      // The program's tables live until the process ends, which frees them
      // at once; only a build that checks for leaks takes them apart.
      static line::Session session;
      static std::optional<line::LexResult> lexer_return;
      session.warnings = request.warnings;
      const std::string path = request.path.value_or("prog.a");
      const line::Lines strings = line::Lexer::open_file(session, path);
      lex_and_run(path, strings, session, lexer_return);
      console::print(stopwatch.elapsed_text());
    });
  });
}
