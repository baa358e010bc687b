// Messages of the protocol on a byte stream: a header of "Name: value"
// lines, a blank line, then a JSON body of Content-Length bytes.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace lsp {

using nlohmann::json;

struct Incoming {
  enum class Kind { message, bad_header, bad_body, end };
  Kind kind = Kind::end;
  json body;
  std::string why;  // for bad_header and bad_body
};

// The next message. A bad header is passed over up to its blank line; a
// body that is no JSON is passed over whole; either way reading goes on.
Incoming read_message(std::istream& in);

// JSON as messages carry it: text that is no UTF-8 is replaced, never
// thrown on.
std::string text_of(const json& value);

void write_message(std::ostream& out, const json& body);
// Writes one message whose body `write` puts on the stream it is given. It
// is called twice, to count the body's bytes and then to send them, so that
// a large body is never held whole in memory.
void write_message(std::ostream& out, const std::function<void(std::ostream&)>& write);

}  // namespace lsp
