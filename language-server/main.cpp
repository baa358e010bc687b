// toy-language-server: the protocol on standard input and output.
#include <unistd.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <ostream>

#include "console.hpp"
#include "server.hpp"

int main() {
  console::reserve_standard_descriptors();
  // Only messages reach standard output: what the lexers print goes to
  // standard error instead.
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("toy-language-server");
    return 2;
  }
  __gnu_cxx::stdio_filebuf<char> buffer(protocol, std::ios::out);
  std::ostream out(&buffer);
  std::ios::sync_with_stdio(false);
  return lsp::serve(std::cin, out);
}
