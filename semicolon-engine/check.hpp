// The semicolon dialect's check without a run: lexes a script, runs
// nothing, and gives every failure known before the run.
#pragma once

#include <string>

#include "findings.hpp"
#include "dialect.hpp"
#include "source_text.hpp"

namespace semicolon {

// The findings of the script at `path` in `dialect`: what lexing reports,
// and what the walk would do for certain when it reaches a statement. The
// file is read through `reader` when there is one, from disk otherwise;
// throws source_text::SourceError when it cannot be read.
check::Findings check(const Dialect& dialect, const std::string& path, const source_text::Reader& reader = {});

}  // namespace semicolon
