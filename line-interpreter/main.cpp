// line-interpreter: runs a line-dialect script (default prog.a).
#include "Checker/check.hpp"
#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "deep_stack.hpp"
#include "driver.hpp"
#include "diagnostics.hpp"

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
void lex_and_run(const std::string& path, const line::Lines& strings, line::RunContext& context,
                 std::optional<line::LexResult>& lexer_return) {
  line::Lexer lexer(context);
  try {
    lexer_return = lexer.lex(strings);
    if (!lexer_return) {
      if (context.ran_out) {
        context.diagnostics.report({}, path + ": end of script", "no end line, so nothing runs");
      }
      return;  // no program: nothing runs
    }
    line::Executor(context, lexer).run(*lexer_return);
  } catch (const line::ReportedLexError&) {
  } catch (const Failure& failure) {
    context.diagnostics.report({}, program.name, failure.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::reserve_standard_descriptors();  // before the window toolkit opens its sockets
  const command_line::Request request = command_line::read(argc, argv);
  if (const auto status = command_line::answer(program, request)) {
    return *status;  // help, version or a wrong option: no window needed
  }
  if (request.check) {  // no window either
    deep_stack::run_program(stack_bytes, [&] {
      return driver::run_with_status(program.name,
                                     [&] { return check::print(line::check(request.path.value_or("prog.a"))); });
    });
  }
  deep_stack::run_program(stack_bytes, [&] {
    return driver::run(program.name, [&] {
      line::libs::initialise();
      const driver::Stopwatch stopwatch;
      // The program's tables live until the process ends, which frees them
      // at once; only a build that checks for leaks takes them apart.
      static StderrDiagnostics reports;
      static NullDiagnostics no_reports;
      static line::RunContext context(request.warnings ? static_cast<Diagnostics&>(reports) : no_reports);
      static std::optional<line::LexResult> lexer_return;
      const std::string path = request.path.value_or("prog.a");
      const line::Lines strings = line::Lexer(context).open_file(path);
      lex_and_run(path, strings, context, lexer_return);
      console::print(stopwatch.elapsed_text());
    });
  });
}
