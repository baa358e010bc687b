// line-interpreter: runs a line-dialect script (default prog.a).
#include "Checker/check.hpp"
#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "driver.hpp"
#include "diagnostics.hpp"

namespace {

constexpr command_line::Program program{
    "line-interpreter", false,
    "Runs a line-dialect SCRIPT (default: prog.a in the working directory), then prints the elapsed time."};

// Lexing and executing: a failure of the language here is swallowed, and
// the run still ends with the elapsed-time line. The lex result is the
// caller's, so that freeing it never counts in the time.
void lex_and_run(const std::string& path, line::RunContext& context, std::optional<line::LexResult>& lexer_return) {
  line::Lexer lexer(context);
  const line::Lines strings = lexer.open_file(path);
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
  const std::string path = request.path.value_or("prog.a");
  if (request.check) {  // no window either
    return driver::run_with_status(program.name, [&] { return check::print(line::check(path)); });
  }
  return driver::run(program.name, [&] {
    line::libs::initialise();
    const driver::Stopwatch stopwatch;
    // The program's tables live until the process ends, which frees them
    // at once; only a build that checks for leaks takes them apart.
    static StderrDiagnostics reports;
    static NullDiagnostics no_reports;
    static line::RunContext context(request.warnings ? static_cast<Diagnostics&>(reports) : no_reports);
    static std::optional<line::LexResult> lexer_return;
    lex_and_run(path, context, lexer_return);
    console::print(stopwatch.elapsed_text());
  });
}
