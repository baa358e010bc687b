// The language server on any byte stream: whatever comes in, it answers
// with whole messages only, each a JSON object, and never throws.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "server.hpp"
#include "transport.hpp"

namespace {

// What the lexers print goes nowhere, as the server sends it away from the
// protocol's output.
void redirect_to_null(int fd, int flags) {
  const int null = ::open("/dev/null", flags);
  if (null < 0 || ::dup2(null, fd) < 0) {
    std::abort();
  }
  ::close(null);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  redirect_to_null(STDOUT_FILENO, O_WRONLY);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  const int status = lsp::serve(in, out);
  if (status != 0 && status != 1) {
    std::abort();
  }
  // The output reads back as messages, and nothing else.
  std::istringstream answers(out.str());
  for (;;) {
    const lsp::Incoming answer = lsp::read_message(answers);
    if (answer.kind == lsp::Incoming::Kind::end) {
      return 0;
    }
    if (answer.kind != lsp::Incoming::Kind::message || !answer.body.is_object()) {
      std::abort();
    }
  }
}
