// The -W hint that a script is written in the other dialect: a statement
// that one program rejects reads as a statement of the other.
#pragma once

#include <string_view>

namespace other_dialect {

// A line that the line dialect rejects reads as a semicolon-dialect
// statement: its first word is one of that dialect's upper-case keywords,
// or it ends with ";".
bool looks_semicolon(std::string_view line, std::string_view command_word);

// A command word that the semicolon dialect rejects reads as a line-dialect
// command: a command word of that dialect, alone or with "(" after it.
bool looks_line(std::string_view command_word);

// The reasons of the two hints.
inline constexpr std::string_view semicolon_hint =
    "this reads like a semicolon-dialect script, which semicolon-interpreter runs";
inline constexpr std::string_view line_hint = "this reads like a line-dialect script, which line-interpreter runs";

}  // namespace other_dialect
