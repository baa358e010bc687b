#include "command_line.hpp"

#include "console.hpp"

#ifndef TOY_VERSION
#define TOY_VERSION "unknown"
#endif

namespace command_line {

namespace {

using Kind = Request::Kind;

// Sets what the option asks for; false when it is no option of ours.
bool take_option(std::string_view option, Request& request) {
  if (option == "-W" || option == "--warnings") {
    request.warnings = true;
  } else if (option == "-h" || option == "--help") {
    request.kind = Kind::help;
  } else if (option == "-V" || option == "--version") {
    request.kind = Kind::version;
  } else {
    return false;
  }
  return true;
}

std::string help_text(const Program& program) {
  return usage_line(program) + "\n" + std::string(program.what) +
         "\n\n"
         "  -W, --warnings  also report, on standard error, every failure that the\n"
         "                  language keeps silent, as FILE:LINE: WHAT: WHY\n"
         "  -h, --help      print this help and exit\n"
         "  -V, --version   print the version and exit\n"
         "  --              end the options: the next argument is the script\n"
         "\n"
         "Manual: man " +
         std::string(program.name) + "; guide: /usr/share/doc/toy-interpreters/guide.md";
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
    if (!take_option(argument, request)) {
      request.kind = Kind::unknown_option;
      request.unknown = argument;
    }
  }
  if (request.kind == Kind::run && i < argc) {
    request.path = argv[i];
  }
  return request;
}

std::string usage_line(const Program& program) {
  return "usage: " + std::string(program.name) + " [OPTION]... [--] " + (program.path_required ? "SCRIPT" : "[SCRIPT]");
}

std::optional<int> answer(const Program& program, const Request& request) {
  switch (request.kind) {
    case Kind::run:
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
