// What every lexing run and walk of one program shares: the texts that
// statements point into, the command words, where the reports of -W go, the
// host's hook and the recording state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console.hpp"
#include "Lexer/evaluation_memo.hpp"
#include "diagnostics.hpp"
#include "model.hpp"
#include "run_hook.hpp"
#include "text_store.hpp"
#include "words.hpp"

namespace line {

struct RunContext {
  explicit RunContext(Diagnostics& sink) : diagnostics(sink) {}

  TextStore texts;
  Words words;
  Diagnostics& diagnostics;
  RunHook hook;  // none in the programs
  EvaluationMemo* memo = nullptr;  // none in the programs
  RecordingState recording;
  std::uint64_t includes = 0;  // files included so far
  bool ran_out = false;        // the last run that found no program reached no end line

  arithmetic::Number evaluate(std::string_view expression) const {
    return memo != nullptr ? memo->evaluate(expression) : arithmetic::evaluate(expression);
  }

  void call_hook() const {
    if (hook) {
      hook();
    }
  }

  // Reports a failure the language keeps silent, at the line that `text`
  // (a view of a line, or a text lexing built from one) stands in.
  void report(std::string_view text, std::string_view subject, std::string_view reason) {
    if (diagnostics.wanted()) {
      diagnostics.report(texts.position_of(text), subject, reason);
    }
  }
};

}  // namespace line
