#include "parser.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "Lexer/lexer.hpp"
#include "Lexer/libs/library.hpp"
#include "console.hpp"
#include "text.hpp"
#include "warnings.hpp"

namespace line {

// What lexing a function's recorded lines gave, kept with the lines for
// later calls.
struct LexedBody {
  LexResult result;          // its variables are each call's starting table
  RecordingState recording;  // as lexing the lines left it
  std::uint64_t weight = 0;  // of lexing the lines, for a host's step hook
};

namespace {

constexpr std::uint64_t call_weight = 8;  // for a host's step hook

// What the handlers of one walk share.
struct Walk {
  Variables& variables;
  const UserFunctions& usr_funcs;
  const LibrarySwitches& used_libs;
  Session& session;
  int call_depth;
  bool any_library;  // whether any switch is on, asked once for the whole walk
};

using Handler = void (*)(const Walk&, const Statement&);

std::string value_of(Value&& value) {
  if (auto* text = std::get_if<std::string>(&value)) {
    return std::move(*text);
  }
  return arithmetic::format(std::get<arithmetic::Number>(value));
}

void log_evaluation(std::string_view value) {
  std::string printed;
  try {
    printed = arithmetic::format(arithmetic::evaluate(value));
  } catch (const arithmetic::EvaluationError&) {
    printed = "Function " + std::string(value) + " not found!!!";
  }
  console::print(printed);
}

void log(const Walk& walk, const Statement& statement) {
  const std::string_view value = statement.text();
  // A quoted text, the usual value, shows at its first byte.
  if ((!value.empty() && value.front() == '"') || value.find('"') != std::string_view::npos) {
    console::print_without(value, '"');
  } else if (std::optional<Value> held = walk.variables.value(value)) {
    console::print(value_of(std::move(*held)));
  } else if (text::has_non_word_char(value)) {
    log_evaluation(value);
  } else {
    console::print("Variable " + std::string(value) + " not exist!!!");
  }
}

void input(const Walk& walk, const Statement& statement) {
  std::string line = console::read_line();
  walk.session.texts.news_from_outside();
  if (!walk.variables.set_text(statement.text(), std::move(line))) {
    console::print("Variable " + std::string(statement.text()) + " not exist!");
  }
}

void remove(const Walk& walk, const Statement& statement) {
  if (!walk.variables.erase(statement.text())) {
    console::print("Variable " + std::string(statement.text()) + " not exist!");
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

// The value text, left-trimmed and unquoted, cut at commas; at most four
// parameters reach a library, each without its spaces.
std::vector<std::string> parameters(std::string_view value) {
  const std::string unquoted = text::remove_chars(text::left_trim(value), "\"");
  std::vector<std::string> result;
  for (const std::string_view part : text::split_at(unquoted, ',', 4)) {
    result.push_back(text::remove_chars(part, " "));
  }
  return result;
}

// Hands the statement to every switched-on library whose command it is.
void dispatch_to_libraries(const Walk& walk, const Statement& statement) {
  if (!walk.any_library) {
    return;  // the common case: no library switched on
  }
  const std::string_view word = walk.session.words.text(statement.word);
  for (libs::Library* library : libs::all()) {
    const bool on = library->slot() < walk.used_libs.size() && walk.used_libs[library->slot()];
    const auto commands = library->commands();
    if (on && std::find(commands.begin(), commands.end(), word) != commands.end()) {
      library->find_command(word, parameters(statement.text()));
      walk.session.texts.news_from_outside();  // the window may have waited for the user
    }
  }
}

// With -W, reports a failure that the walk otherwise keeps silent.
void warn(const Walk& walk, std::string_view origin, std::string_view what, std::string_view why) {
  if (walk.session.warnings) {
    warnings::report(walk.session.where(origin, what), why);
  }
}

// Walks a body's statements one level deeper, against `variables`.
void walk_body(const Walk& walk, const LexResult& body, Variables& variables) {
  Parser::parser(body.lexems, variables, body.user_functions, body.used_libs, walk.session, body.origins,
                 walk.call_depth + 1);
}


// A call as if it lexed the body again, from what lexing it the first time
// gave: the same statements, a fresh copy of the body's variables, and the
// recording state that lexing leaves behind.
void call_lexed(const Walk& walk, const LexedBody& lexed) {
  report_step(walk.session.step, lexed.weight);
  RecordingState& state = recording_state();
  state.func_name = lexed.recording.func_name;
  state.commands = lexed.recording.commands;
  ++state.generation;
  Variables variables = lexed.result.variables;
  walk_body(walk, lexed.result, variables);
}

// A call lexes the recorded lines again and walks the result one level
// deeper. Recorded lines never change, so lexing them gives the same every
// time, unless it read a file (which may change) or found no program (whose
// message every call prints again): from the second call on, such a result
// is kept for the calls after it.
// A call nested too deep and one whose body holds no program fail silently
// without an exception, since a runaway recursion meets them by the million.
void call(const Walk& walk, const Statement& statement, const RecordedLines& body, std::string_view origin) {
  const auto name = [&] { return "call of " + std::string(walk.session.words.text(statement.word)); };
  if (walk.call_depth + 1 > Limits::max_call_depth) {
    warn(walk, origin, name(), "deeper than " + std::to_string(Limits::max_call_depth) + " calls");
    return;
  }
  report_step(walk.session.step, call_weight);
  const RecordedLines recording = body;  // the lines live while the body runs
  if (const std::shared_ptr<const LexedBody> lexed = recording->lexed) {
    call_lexed(walk, *lexed);
    return;
  }
  const std::uint64_t includes_before = walk.session.includes;
  std::optional<LexResult> result = Lexer::get_lexems(recording->lines, walk.session);
  if (!result) {
    warn(walk, origin, name(), "its body holds no program (no indented end line)");
    return;
  }
  const bool again = recording->called;
  recording->called = true;
  if (walk.session.includes != includes_before || !again) {
    walk_body(walk, *result, result->variables);  // most functions are called once: keep nothing
    return;
  }
  auto fresh = std::make_shared<LexedBody>(LexedBody{std::move(*result), recording_state(), lexing_weight(recording->lines)});
  fresh->result.lexems.shrink_to_fit();
  recording->lexed = fresh;
  Variables variables = fresh->result.variables;
  walk_body(walk, fresh->result, variables);
}

// Every test is made whatever the others found: a built-in or library word
// runs, and a user function of the same name is called after it.
void run(const Walk& walk, const Statement& statement, std::string_view origin) {
  for (const BuiltinHandler& builtin : builtins) {
    if (builtin.word == statement.word) {
      builtin.handler(walk, statement);
    }
  }
  dispatch_to_libraries(walk, statement);
  if (!walk.usr_funcs.empty()) {
    if (const RecordedLines* function = walk.usr_funcs.find(walk.session.words.text(statement.word))) {
      call(walk, statement, *function, origin);
    }
  }
}

}  // namespace

void Parser::parser(const Statements& lexems, Variables& variables, const UserFunctions& usr_funcs,
                    const LibrarySwitches& used_libs, Session& session, const Origins& origins, int call_depth) {
  const bool any_library = std::find(used_libs.begin(), used_libs.end(), true) != used_libs.end();
  const Walk walk{variables, usr_funcs, used_libs, session, call_depth, any_library};
  const std::size_t known_origins = origins.size();
  std::size_t i = 0;
  lexems.for_each([&](const Statement& statement) {
    const std::size_t index = i++;
    if (statement.is_declaration()) {
      return;  // the lexer did its work
    }
    const std::string_view origin = index < known_origins ? origins[index] : std::string_view{};
    try {
      run(walk, statement, origin);
    } catch (Failure& failure) {
      // A failing statement ends silently; the walk goes on.
      if (session.warnings) {
        failure.locate(session.where(origin, session.words.text(statement.word)));
        warnings::report(failure.where(), failure.what());
      }
    }
  });
}

}  // namespace line
