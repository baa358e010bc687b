#include "command_line.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "console.hpp"
#include "source_text.hpp"

#ifndef TOY_VERSION
#define TOY_VERSION "unknown"
#endif

namespace command_line {

namespace {

using Kind = Request::Kind;

struct Option {
  std::string_view short_word;
  std::string_view long_word;
  void (*take)(Request& request);
};

constexpr std::array options{
    Option{"-W", "--warnings", [](Request& request) { request.warnings = true; }},
    Option{"--check", "--check", [](Request& request) { request.check = true; }},
    Option{"-h", "--help", [](Request& request) { request.kind = Kind::help; }},
    Option{"-V", "--version", [](Request& request) { request.kind = Kind::version; }},
};

const Option* find_option(std::string_view word) {
  for (const Option& option : options) {
    if (word == option.short_word || word == option.long_word) {
      return &option;
    }
  }
  return nullptr;
}

std::string joined(std::string_view before, std::string_view word, std::string_view after) {
  std::string text(before);
  text += word;
  text += after;
  return text;
}

bool is_file(const char* path) {
  struct stat status {};
  return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Behind the script nothing is read; the program's own options and a second
// script (the first file named there) are noted, since their writer meant
// them to count.
// Only the first further file is named as a second script.
void note_unread(const char* after, Request& request, bool& second_script_noted) {
  if (find_option(after) != nullptr) {
    request.notes.push_back(joined("option '", after, "' after the script is not read"));
  } else if (!second_script_noted && is_file(after)) {
    second_script_noted = true;
    request.notes.push_back(joined("'", after, "' is not run: only one script runs"));
  }
}

// The program's own path, empty when it cannot be known.
std::string own_path() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  return n > 0 && static_cast<std::size_t>(n) < buffer.size() ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "";
}

// "/a/b/c" gives "/a/b"; a path without a "/", nothing.
std::string parent(const std::string& path) {
  const std::size_t at = path.find_last_of('/');
  return at == std::string::npos ? "" : path.substr(0, at);
}

bool exists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

// The source tree that a build tree was made from, as its cache names it.
std::string source_of_build_tree(const std::string& build) {
  constexpr std::string_view key = "\nCMAKE_HOME_DIRECTORY:INTERNAL=";
  try {
    const std::string cache = source_text::read(build + "CMakeCache.txt");
    const std::size_t at = cache.find(key);
    if (at != std::string::npos) {
      const std::size_t start = at + key.size();
      return cache.substr(start, cache.find('\n', start) - start) + "/";
    }
  } catch (const Failure&) {
    // no build tree
  }
  return "";
}

// Where the manual and the guide are for the program that runs: installed
// (PREFIX/bin/NAME), or in the sources of the build tree that it sits in
// (BUILD/NAME/NAME).
std::string documentation(std::string_view name) {
  const std::string grandparent = parent(parent(own_path()));
  const std::string above = grandparent.empty() ? "" : grandparent + "/";
  const std::string installed_guide = above + "share/doc/toy-interpreters/guide.md";
  if (!above.empty() && exists(installed_guide)) {
    return joined("Manual: man ", name, "; guide: ") + installed_guide;
  }
  const std::string source = above.empty() ? "" : source_of_build_tree(above);
  const std::string page = joined(source + "man/", name, ".1");
  if (!source.empty() && exists(page)) {
    return "Manual: man " + page + "; guide: " + source + "docs/guide.md";
  }
  return joined("Manual: man ", name, "");
}

std::string help_text(const Program& program) {
  return usage_line(program) + "\n" + std::string(program.what) +
         "\n\n"
         "  -W, --warnings  also report, on standard error, every failure that the\n"
         "                  language keeps silent, as FILE:LINE: WHAT: WHY\n"
         "  --check         run nothing: report every failure known before the run,\n"
         "                  as FILE:LINE:COLUMN: warning: WHAT: WHY; exit status 0\n"
         "                  when none is found, 1 when some are\n"
         "  -h, --help      print this help and exit\n"
         "  -V, --version   print the version and exit\n"
         "  --              end the options: the next argument is the script\n"
         "\n" +
         documentation(program.name);
}

}  // namespace

Request read(int argc, char** argv) {
  Request request;
  int i = 1;
  for (; i < argc && request.kind == Kind::run; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.size() < 2 || argument.front() != '-') {
      break;
    }
    if (const Option* option = find_option(argument)) {
      option->take(request);
    } else {
      request.kind = Kind::unknown_option;
      request.unknown = argument;
    }
  }
  if (request.kind == Kind::run && i < argc) {
    request.path = argv[i];
    bool second_script_noted = false;
    for (++i; i < argc; ++i) {
      note_unread(argv[i], request, second_script_noted);
    }
  }
  return request;
}

std::string usage_line(const Program& program) {
  return "usage: " + std::string(program.name) + " [OPTION]... [--] " + (program.path_required ? "SCRIPT" : "[SCRIPT]");
}

std::optional<int> answer(const Program& program, const Request& request) {
  switch (request.kind) {
    case Kind::run:
      for (const std::string& note : request.notes) {
        console::write_error({program.name, ": ", note, "\n"});
      }
      return std::nullopt;
    case Kind::help:
      console::print(help_text(program));
      break;
    case Kind::version:
      console::print(std::string(program.name) + " " TOY_VERSION);
      break;
    case Kind::unknown_option:
      console::write_error({program.name, ": unknown option '", request.unknown, "'\n", help_text(program), "\n"});
      return 2;
  }
  return console::finish(program.name) ? 0 : 1;
}

}  // namespace command_line
