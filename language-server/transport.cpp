#include "transport.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <streambuf>
#include <string_view>

namespace lsp {

namespace {

// A body longer than this is refused without being read into memory.
constexpr std::size_t largest_body = std::size_t{1} << 30;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

struct Header {
  std::optional<std::size_t> length;
  std::string why;
};

// Reads header lines up to the blank line; false at the end of the stream
// before any header line.
bool read_header(std::istream& in, Header& header) {
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    const std::string_view text = trimmed(line);
    if (text.empty()) {
      if (any) {
        return true;
      }
      continue;  // blank lines between messages
    }
    any = true;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
      header.why = "a header line without a colon";
      continue;
    }
    if (!same_name(trimmed(text.substr(0, colon)), "Content-Length")) {
      continue;  // Content-Type and any other header
    }
    const std::string_view value = trimmed(text.substr(colon + 1));
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc{} || end != value.data() + value.size()) {
      header.why = "a Content-Length that is no number";
    } else {
      header.length = length;
    }
  }
  if (any && header.why.empty()) {
    header.why = "the stream ended inside a header";
  }
  return any;
}

// A stream's buffer that only counts the bytes written to it.
class ByteCount final : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    bytes += traits_type::eq_int_type(c, traits_type::eof()) ? 0 : 1;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += static_cast<std::size_t>(count);
    return count;
  }
};

}  // namespace

Incoming read_message(std::istream& in) {
  Header header;
  if (!read_header(in, header)) {
    return {};
  }
  if (header.why.empty() && !header.length) {
    header.why = "a header without Content-Length";
  }
  if (header.why.empty() && *header.length > largest_body) {
    in.ignore(static_cast<std::streamsize>(*header.length));
    header.why = "a body larger than 1 GiB";
  }
  if (!header.why.empty()) {
    return {Incoming::Kind::bad_header, {}, header.why};
  }
  // Read in steps, so that a length that the stream does not hold takes
  // no more memory than the stream gives.
  std::string body;
  while (body.size() < *header.length) {
    const std::size_t had = body.size();
    body.resize(std::min(*header.length, std::max<std::size_t>(had * 2, 1 << 16)));
    in.read(body.data() + had, static_cast<std::streamsize>(body.size() - had));
    if (static_cast<std::size_t>(in.gcount()) != body.size() - had) {
      return {Incoming::Kind::bad_body, {}, "the stream ended inside a body"};
    }
  }
  json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    return {Incoming::Kind::bad_body, {}, "a body that is no JSON (or no UTF-8)"};
  }
  return {Incoming::Kind::message, std::move(parsed), {}};
}

std::string text_of(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void write_message(std::ostream& out, const json& body) {
  const std::string text = text_of(body);
  out << "Content-Length: " << text.size() << "\r\n\r\n" << text;
  out.flush();
}

void write_message(std::ostream& out, const std::function<void(std::ostream&)>& write) {
  ByteCount count;
  std::ostream counted(&count);
  write(counted);
  out << "Content-Length: " << count.bytes << "\r\n\r\n";
  write(out);
  out.flush();
}

}  // namespace lsp
