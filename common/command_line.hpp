// The command line the three programs share: options in front of the
// script path, then the path; further arguments are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

struct Program {
  std::string_view name;
  bool path_required;     // the semicolon programs have no default script
  std::string_view what;  // one sentence: what the program reads and prints
};

struct Request {
  enum class Kind { run, help, version, unknown_option };
  Kind kind = Kind::run;
  bool warnings = false;  // -W: report the failures the language keeps silent
  bool check = false;     // --check: report what is known before the run, run nothing
  std::optional<std::string> path;
  std::string unknown;  // the option not understood
  // What the command line holds behind the script that is not read, for
  // standard error: the program's own options, a second script.
  std::vector<std::string> notes;
};

// Options count only in front of the path; "--" ends them, so that a script
// whose name starts with "-" can be run. A lone "-" is a path. Further
// arguments are ignored, with a note for those that look meant to count.
Request read(int argc, char** argv);

// "usage: NAME [OPTION]... [--] SCRIPT"
std::string usage_line(const Program& program);

// Answers --help, --version and an unknown option: the exit status when the
// program ends here, nothing when it goes on to run the script (after the
// notes on what it does not read).
std::optional<int> answer(const Program& program, const Request& request);

}  // namespace command_line
