// toy-language-server: the protocol on standard input and output.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <ostream>
#include <string_view>

#include "console.hpp"
#include "server.hpp"

namespace {

constexpr std::string_view usage = "usage: toy-language-server [--stdio]\n";

}  // namespace

int main(int argc, char** argv) {
  console::reserve_standard_descriptors();
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      std::cout << usage << "A language server for .a and .semi scripts; see toy-language-server(1).\n";
      return 0;
    }
    if (argument == "-V" || argument == "--version") {
      std::cout << "toy-language-server 1.0.0\n";
      return 0;
    }
    if (argument != "--stdio") {
      std::cerr << "toy-language-server: unknown argument " << argument << '\n' << usage;
      return 2;
    }
  }
  // Only messages reach standard output: what the lexers print goes to
  // standard error instead.
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("toy-language-server");
    return 2;
  }
  // A client that has gone away makes writes fail, not the server die: it
  // ends at the end of its input.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  __gnu_cxx::stdio_filebuf<char> buffer(protocol, std::ios::out);
  std::ostream out(&buffer);
  return lsp::serve(std::cin, out);
}
