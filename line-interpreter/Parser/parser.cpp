#include "parser.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "Lexer/libs/library.hpp"
#include "console.hpp"
#include "text.hpp"

namespace line {

// What the handlers of one walk share.
struct WalkContext {
  RunContext& context;
  Variables& variables;
  const UserFunctions& usr_funcs;
  const LibrarySwitches& used_libs;
  bool any_library;  // whether any switch is on, asked once for the whole walk
  bool reporting;    // whether -W reports are wanted
};

namespace {

using Handler = void (*)(const WalkContext&, const Statement&);

// The -W line beside a message that the statement printed.
void report_value(const WalkContext& walk, const Statement& statement, std::string_view reason) {
  walk.context.report(statement.text(), walk.context.words.text(statement.word), reason);
}

void report_no_variable(const WalkContext& walk, const Statement& statement) {
  if (walk.reporting) {
    report_value(walk, statement, "no variable is named '" + std::string(statement.text()) + "'");
  }
}

std::string value_of(Value&& value) {
  if (auto* text = std::get_if<std::string>(&value)) {
    return std::move(*text);
  }
  return arithmetic::format(std::get<arithmetic::Number>(value));
}

// `log` prints, in this order of tests: a value text holding a double quote
// without its double quotes; the value of the variable it names; the
// arithmetic value of a text with a byte that no word holds; otherwise that
// no such variable exists. An expression that cannot be worked out prints
// that no such function exists.
void log(const WalkContext& walk, const Statement& statement) {
  const std::string_view value = statement.text();
  if (value.find('"') != std::string_view::npos) {
    console::print_without(value, '"');
  } else if (std::optional<Value> held = walk.variables.value(value)) {
    console::print(value_of(std::move(*held)));
  } else if (text::has_non_word_char(value)) {
    try {
      console::print(arithmetic::format(arithmetic::evaluate(value)));
    } catch (const arithmetic::EvaluationError& failure) {
      console::print("Function " + std::string(value) + " not found!!!");
      report_value(walk, statement, "'" + std::string(value) + "' names no variable and is no expression: " +
                                        failure.what());
    }
  } else {
    console::print("Variable " + std::string(value) + " not exist!!!");
    report_no_variable(walk, statement);
  }
}

// `input` reads a line into the variable that the value text names, which
// must exist; a file may have changed while the program waited.
void input(const WalkContext& walk, const Statement& statement) {
  std::string line = console::read_line();
  walk.context.texts.check_files_again();
  if (!walk.variables.set_text(statement.text(), std::move(line))) {
    console::print("Variable " + std::string(statement.text()) + " not exist!");
    report_no_variable(walk, statement);
  }
}

void remove(const WalkContext& walk, const Statement& statement) {
  if (!walk.variables.erase(statement.text())) {
    console::print("Variable " + std::string(statement.text()) + " not exist!");
    report_no_variable(walk, statement);
  }
}

// The built-in words that do something when the walk reaches them; the
// others (_include, use, func, }, end, the empty word) did their work while
// lexing.
struct BuiltinHandler {
  WordId word;
  Handler handler;
};
constexpr std::array<BuiltinHandler, 3> builtins = {{
    {log_word, log},
    {input_word, input},
    {delete_word, remove},
}};

// At most four parameters reach a library.
constexpr std::size_t max_parameters = 4;

// The value text, left-trimmed and unquoted, cut at commas, each part
// without its spaces.
std::vector<std::string> parameters(std::string_view value) {
  const std::string unquoted = text::remove_chars(text::left_trim(value), "\"");
  std::vector<std::string> result;
  for (const std::string_view part : text::split_at(unquoted, ',', max_parameters)) {
    result.push_back(text::remove_chars(part, " "));
  }
  return result;
}

// Each comma of the value text separates two parameters, quoted or not.
void report_extra_parameters(const WalkContext& walk, const Statement& statement) {
  const std::string_view value = statement.text();
  if (std::count(value.begin(), value.end(), ',') >= static_cast<std::ptrdiff_t>(max_parameters)) {
    report_value(walk, statement, "a library command takes four parameters at most: the rest is ignored");
  }
}

// Hands the statement to every switched-on library whose command it is. A
// library's command in a program whose switch is off (its use line stood in
// an included file) does nothing.
void dispatch_to_libraries(const WalkContext& walk, const Statement& statement) {
  if (!walk.any_library && !walk.reporting) {
    return;
  }
  const std::string_view word = walk.context.words.text(statement.word);
  for (libs::Library* library : libs::all()) {
    const bool on = library->slot() < walk.used_libs.size() && walk.used_libs[library->slot()];
    const auto commands = library->commands();
    if ((!on && !walk.reporting) || std::find(commands.begin(), commands.end(), word) == commands.end()) {
      continue;
    }
    if (!on) {
      report_value(walk, statement, libs::off_in_the_script(*library));
      continue;
    }
    if (walk.reporting) {
      report_extra_parameters(walk, statement);
    }
    library->find_command(word, parameters(statement.text()));
    walk.context.texts.check_files_again();  // the window may have waited for the user
  }
}

}  // namespace

Executor::Frame::Frame(const LexResult& walked, Variables* shared, std::unique_ptr<LexResult> owned)
    : code(&walked),
      next(walked.lexems),
      shared_variables(shared),
      own_code(std::move(owned)),
      any_library(std::find(walked.used_libs.begin(), walked.used_libs.end(), true) != walked.used_libs.end()) {}

void Executor::run(LexResult& program) {
  frames_.clear();
  frames_.emplace_back(program, &program.variables);
  walk();
}

// The walk of the top frame goes on one statement at a time: a call pushes
// the callee's frame, and a walk that reaches its end pops its own, so that
// its caller goes on after the call. A failing statement ends silently, and
// the walk goes on with the next.
void Executor::walk() {
  Statement statement{};
  while (!frames_.empty()) {
    if (!frames_.back().next.next(statement)) {
      frames_.pop_back();
      continue;
    }
    if (statement.is_declaration()) {
      continue;  // the lexer did its work
    }
    try {
      run_statement(statement);
    } catch (const ReportedLexError&) {
    } catch (const Failure& failure) {
      context_.report(statement.text(), context_.words.text(statement.word), failure.what());
    }
  }
}

// Every test is made whatever the others found: a built-in or library word
// runs, and a user function of the same name is called after it.
void Executor::run_statement(const Statement& statement) {
  Frame& frame = frames_.back();
  const WalkContext walk{context_,          frame.variables(), frame.code->user_functions, frame.code->used_libs,
                         frame.any_library, reporting_};
  for (const BuiltinHandler& builtin : builtins) {
    if (builtin.word == statement.word) {
      builtin.handler(walk, statement);
    }
  }
  dispatch_to_libraries(walk, statement);
  if (!walk.usr_funcs.empty()) {
    if (const auto function = walk.usr_funcs.find(statement.word); function != walk.usr_funcs.end()) {
      call(statement, function->second);  // last: the call may move the frames
    }
  }
}

// A call lexes the recorded lines again, there and then, and walks the
// result one level deeper with the variables that lexing gave; the caller
// goes on once that walk ends. Recorded lines never change, so lexing them
// gives the same every time unless it read a file (which may change) or
// found no program (whose message every call prints again): such a result
// is kept for the calls after it.
// A call nested too deep and one whose body holds no program fail silently
// without an exception, since a runaway recursion meets them by the million.
void Executor::call(const Statement& statement, const RecordedLines& body) {
  const auto name = [&] { return "call of " + std::string(context_.words.text(statement.word)); };
  if (frames_.size() > static_cast<std::size_t>(Limits::max_call_depth)) {
    context_.report(statement.text(), name(), "deeper than " + std::to_string(Limits::max_call_depth) + " calls");
    return;
  }
  context_.call_hook();
  CalledBody& called = called_[body.get()];
  if (called.lexed) {
    call_lexed(*called.lexed);
    return;
  }
  const RecordedLines recording = body;  // the lines live while they are lexed
  const std::uint64_t includes_before = context_.includes;
  std::optional<LexResult> result = lexer_.lex(recording->lines);
  if (!result) {
    context_.report(statement.text(), name(),
                    context_.ran_out ? "its body holds no program (no indented end line)"
                                     : "its body holds no program (its lexing stops at a word it does not know)");
    return;
  }
  const bool again = called.recording != nullptr;
  called.recording = recording;
  if (context_.includes != includes_before || !again) {
    auto owned = std::make_unique<LexResult>(std::move(*result));
    LexResult& code = *owned;
    frames_.emplace_back(code, &code.variables, std::move(owned));
    return;
  }
  called.lexed = std::make_unique<const LexedBody>(LexedBody{std::move(*result), context_.recording});
  call_lexed(*called.lexed);
}

// A call as if it lexed the body again: the same statements, a fresh copy
// of the body's variables, and the recording state that lexing leaves.
void Executor::call_lexed(const LexedBody& lexed) {
  RecordingState& state = context_.recording;
  state.function = lexed.recording.function;
  state.commands = lexed.recording.commands;
  ++state.generation;
  frames_.emplace_back(lexed.result, nullptr).own_variables = lexed.result.variables;
}

}  // namespace line
