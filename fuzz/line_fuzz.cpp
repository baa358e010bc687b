// The line lexer and executor on any bytes: the input is the source file
// prog.a, read, lexed and run as line-interpreter does it, in a scratch
// directory that also holds files to include, with an empty standard input,
// standard output thrown away and a headless canvas. The run changes into the
// scratch directory only while it runs an input, so that the fuzzer's own
// relative paths keep working; give it an absolute -artifact_prefix, or a
// crashing input lands in the scratch directory.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Lexer/lexer.hpp"
#include "Lexer/libs/canvas.hpp"
#include "Lexer/libs/library.hpp"
#include "Parser/parser.hpp"
#include "Checker/check.hpp"
#include "console.hpp"
#include "diagnostics.hpp"
#include "source_text.hpp"

namespace {

namespace canvas = line::libs::canvas;

// The bound on the work of one input, in units of about a line or 64 bytes
// lexed and walked: the interpreter runs any program to its end, so the
// bound lives here. Between two calls or includes a run lexes and walks
// about as much as the input holds, so the input may make as many calls
// and includes as the bound holds copies of it. With the sanitizers on, an
// exception thrown deep in nested calls clears the shadow of the whole
// stack, so a failing statement there costs tens of microseconds; with this
// bound the worst programs found take well under a second.
constexpr std::uint64_t max_units = std::uint64_t{1} << 14;
struct WorkSpent {};

std::filesystem::path scratch;
std::filesystem::path fuzzer_directory;

void redirect_to_null(int fd, int flags) {
  const int null = ::open("/dev/null", flags);
  if (null < 0 || ::dup2(null, fd) < 0) {
    std::abort();
  }
  ::close(null);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::abort();
  }
}

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

// Files a script may name: one that includes another, one that defines a
// function, one without an end line, and a directory.
void make_scratch() {
  char name[] = "/tmp/fuzz-line-XXXXXX";
  if (::mkdtemp(name) == nullptr) {
    std::abort();
  }
  scratch = name;
  std::atexit(remove_scratch);
  write_file(scratch / "a", "_include(b)\nlog(\"a\")\nend\n");
  write_file(scratch / "b", "_int n equ 2 ** 8\nfunc g\n log(n)\n end\n}\nend\n");
  write_file(scratch / "c", "log(\"no end\")\n");
  std::filesystem::create_directory(scratch / "d");
}

// Every input starts from a fresh, open window; the event loop that a
// script may start ends at its first event, the quit queued here.
void reset_canvas() {
  if (canvas::closed()) {
    canvas::start();
  }
  canvas::canv = canvas::Surface{};
  canvas::root.title = std::string(canvas::default_title);
  canvas::root.min_width = 0;
  canvas::root.min_height = 0;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// What the interpreter's driver does, except that only the failures a run
// may end with are caught: anything else reaching here is a fault.
void lex_and_run(line::Lexer& lexer, const line::Lines& strings, line::RunContext& context, std::string_view bytes) {
  const auto lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  std::uint64_t left = max_units / (lines + bytes.size() / 64);
  context.hook = [&left] {
    if (left == 0) {
      throw WorkSpent{};
    }
    --left;
  };
  try {
    std::optional<line::LexResult> result = lexer.lex(strings);
    if (result) {
      line::Executor(context, lexer).run(*result);
    }
  } catch (const Failure&) {
  } catch (const WorkSpent&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  redirect_to_null(STDIN_FILENO, O_RDONLY);
  redirect_to_null(STDOUT_FILENO, O_WRONLY);
  make_scratch();
  fuzzer_directory = std::filesystem::current_path();
  line::libs::initialise();
  return 0;
}

namespace {

int run_input(std::string_view bytes) {
  write_file("prog.a", bytes);
  NullDiagnostics no_reports;
  line::RunContext context(no_reports);
  line::Lexer lexer(context);
  line::Lines strings;
  try {
    strings = lexer.open_file("prog.a");
  } catch (const source_text::SourceError&) {
    return -1;  // not UTF-8: the interpreter stops before lexing
  }
  reset_canvas();
  lex_and_run(lexer, strings, context, bytes);
  line::check("prog.a");  // gives its findings and throws nothing
  console::flush();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::filesystem::current_path(scratch);
  const int verdict = run_input(std::string_view(reinterpret_cast<const char*>(data), size));
  std::filesystem::current_path(fuzzer_directory);
  return verdict;
}
