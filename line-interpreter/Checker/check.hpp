// The line dialect's check without a run: lexes a script with everything it
// includes, runs nothing, and gives every failure known before the run.
#pragma once

#include <string>

#include "Lexer/evaluation_memo.hpp"
#include "findings.hpp"
#include "source_text.hpp"

namespace line {

// The findings of the script at `path`: what lexing reports, and what the
// walk would do for certain when it reaches a statement. Files are read
// through `reader` when there is one, from disk otherwise; throws
// source_text::SourceError when the script itself cannot be read. A host
// that checks the same script again and again passes a memo of its values.
check::Findings check(const std::string& path, const source_text::Reader& reader = {},
                      EvaluationMemo* memo = nullptr);

}  // namespace line
