// The language server: the protocol's life cycle, the open documents and
// the answers to each request, one message at a time.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "check.hpp"
#include "document.hpp"
#include "outline.hpp"
#include "transport.hpp"

namespace lsp {

class Server {
 public:
  explicit Server(std::ostream& out) : out_(out) {}

  // Answers one incoming message; the exit status once the server is to stop.
  std::optional<int> handle(Incoming incoming);

 private:
  struct Open {
    Document document;
    Language language;
    std::string uri;   // as the client names it
    std::string path;  // of a file: URI; else the URI itself
    std::set<std::string> published;  // URIs this document's diagnostics went to
    std::set<std::string> includes;   // paths its last check read
    line::EvaluationMemo values;      // of its line-dialect expressions, from check to check
  };
  struct Located {
    std::string path;
    Document document;
    std::vector<Symbol> symbols;
  };
  using Request = json (Server::*)(const json& params);
  // A notification may take its parameters over (a document's text).
  using Notification = void (Server::*)(json& params);

  void request(const json& message);
  void notification(json& message);
  void reply_error(const json& id, int code, const std::string& why);

  json initialize(const json& params);
  json shutdown(const json& params);
  json document_symbols(const json& params);
  json folding(const json& params);
  json definition(const json& params);
  json references(const json& params);
  json rename(const json& params);
  json hover(const json& params);
  json completion(const json& params);

  void initialized(json& params);
  void did_open(json& params);
  void did_change(json& params);
  void did_close(json& params);
  void did_change_configuration(json& params);
  void cancel(json& params);

  void publish(Open& open);
  void publish_including(const std::string& path);
  Open& document(const json& params);
  // The document open under that path, or none.
  const Open* open_at(const std::string& path) const;
  std::optional<std::string> open_text(const std::string& path) const;
  // The document and the files it includes, each with its declarations.
  std::vector<Located> family(const Open& open) const;
  json location(const Located& file, std::size_t start, std::size_t end) const;
  // The URI the client opened the file under, else its file: URI.
  std::string uri_for(const std::string& path) const;
  std::size_t offset_in(const Open& open, const json& params) const;
  void read_settings(const json& settings);

  std::ostream& out_;
  bool initialized_ = false;
  bool shut_down_ = false;
  Encoding encoding_ = Encoding::utf16;
  KeywordSet keywords_ = KeywordSet::full;
  std::map<std::string, Open> documents_;  // by URI

  static const std::map<std::string, Request, std::less<>> requests;
  static const std::map<std::string, Notification, std::less<>> notifications;
};

// Serves the stream to its end or to `exit`; the exit status.
int serve(std::istream& in, std::ostream& out);

}  // namespace lsp
