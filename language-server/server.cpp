#include "server.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <iostream>

#include "Lexer/arithmetic.hpp"
#include "source_text.hpp"
#include "text.hpp"
#include "uri.hpp"
#include "vocabulary.hpp"

namespace lsp {

namespace {

// The protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int internal_error = -32603;
constexpr int server_not_initialized = -32002;
constexpr int request_failed = -32803;

// A request that is well formed but cannot be carried out.
class RequestFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The protocol's kinds of symbol and of completion item.
constexpr int symbol_function = 12;
constexpr int symbol_variable = 13;
constexpr int item_function = 3;
constexpr int item_variable = 6;
constexpr int item_keyword = 14;

json place_json(Place place) { return {{"line", place.line}, {"character", place.character}}; }

Place place_from(const json& place) { return {place.at("line").get<std::size_t>(), place.at("character").get<std::size_t>()}; }

json range_json(const Document& document, std::size_t start, std::size_t end) {
  return {{"start", place_json(document.place_of(start))}, {"end", place_json(document.place_of(end))}};
}

// A finding as a diagnostic on its line, whole. One tree is refilled for
// each: only the line and the message change.
class DiagnosticText {
 public:
  std::string operator()(const check::Finding& finding) {
    json& range = tree_["range"];
    range["start"]["line"] = finding.line - 1;
    range["end"]["line"] = finding.line;
    tree_["message"].get_ref<std::string&>() = finding.message;
    return text_of(tree_);
  }

 private:
  json tree_ = {{"range", {{"start", place_json({0, 0})}, {"end", place_json({1, 0})}}},
                {"severity", 2},
                {"source", "toy-language-server"},
                {"message", ""}};
};

// A publishDiagnostics message: the library writes its frame, with no
// diagnostics, and each diagnostic on its own into the frame's brackets,
// so that a script with many findings builds no tree of them all.
void write_diagnostics(std::ostream& out, const std::string& uri, const std::vector<const check::Finding*>& shown) {
  const std::string frame = text_of({{"jsonrpc", "2.0"},
                                     {"method", "textDocument/publishDiagnostics"},
                                     {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  const std::string_view whole = frame;
  const std::size_t inside = whole.find("[]") + 1;  // the diagnostics come before the uri
  DiagnosticText text;
  write_message(out, [&](std::ostream& body) {
    body << whole.substr(0, inside);
    std::string_view comma;
    for (const check::Finding* finding : shown) {
      body << comma << text(*finding);
      comma = ",";
    }
    body << whole.substr(inside);
  });
}

// What a variable's declaration gives it: in the line dialect an
// initialiser with a non-word character is evaluated, as the lexer does.
std::string declared_value(Language language, const Symbol& symbol) {
  std::string value = text::remove_chars(symbol.value, "\"");
  if (language != Language::line || symbol.type_word == "_str" || !text::has_non_word_char(symbol.value)) {
    return value;
  }
  try {
    return line::arithmetic::format(line::arithmetic::evaluate(value));
  } catch (const Failure&) {
    return value + " (fails to evaluate: the file yields no program)";
  }
}

// By the client's language identifier (the editors' files name the two
// dialects line-dialect and semicolon-dialect), else by the file's name.
Language language_named(std::string_view id, std::string_view path) {
  if (id == "line-dialect" || id == "linedialect") {
    return Language::line;
  }
  if (id == "semicolon-dialect" || id == "semicolondialect") {
    return Language::semicolon;
  }
  return language_of(path);
}

const Symbol* declaration_of(const std::vector<Symbol>& symbols, std::string_view name) {
  for (const Symbol& symbol : symbols) {
    if (symbol.kind != Symbol::Kind::include && symbol.name == name) {
      return &symbol;
    }
  }
  return nullptr;
}

}  // namespace

const std::map<std::string, Server::Request, std::less<>> Server::requests{
    {"initialize", &Server::initialize},
    {"shutdown", &Server::shutdown},
    {"textDocument/documentSymbol", &Server::document_symbols},
    {"textDocument/foldingRange", &Server::folding},
    {"textDocument/definition", &Server::definition},
    {"textDocument/references", &Server::references},
    {"textDocument/rename", &Server::rename},
    {"textDocument/hover", &Server::hover},
    {"textDocument/completion", &Server::completion},
};

const std::map<std::string, Server::Notification, std::less<>> Server::notifications{
    {"initialized", &Server::initialized},
    {"textDocument/didOpen", &Server::did_open},
    {"textDocument/didChange", &Server::did_change},
    {"textDocument/didClose", &Server::did_close},
    {"workspace/didChangeConfiguration", &Server::did_change_configuration},
    {"$/cancelRequest", &Server::cancel},
};

std::optional<int> Server::handle(Incoming incoming) {
  if (incoming.kind == Incoming::Kind::end) {
    return 1;  // the client went away without exit
  }
  if (incoming.kind != Incoming::Kind::message) {
    reply_error(nullptr, parse_error, incoming.why);
    return std::nullopt;
  }
  json& message = incoming.body;
  if (!message.is_object()) {
    reply_error(nullptr, invalid_request, "a message is a JSON object");
    return std::nullopt;
  }
  const auto method = message.find("method");
  if (method == message.end()) {
    if (!message.contains("id") || !(message.contains("result") || message.contains("error"))) {
      reply_error(message.value("id", json()), invalid_request, "a message without a method");
    }
    return std::nullopt;  // an answer to a request of ours: none are sent
  }
  if (!method->is_string()) {
    reply_error(message.value("id", json()), invalid_request, "a method is a string");
    return std::nullopt;
  }
  if (*method == "exit") {
    return shut_down_ ? 0 : 1;
  }
  if (message.contains("id")) {
    request(message);
  } else {
    notification(message);
  }
  return std::nullopt;
}

void Server::request(const json& message) {
  const json& id = message.at("id");
  if (!id.is_string() && !id.is_number_integer()) {
    reply_error(nullptr, invalid_request, "an id is a number or a string");
    return;
  }
  const std::string& method = message.at("method").get_ref<const std::string&>();
  if (!initialized_ && method != "initialize") {
    reply_error(id, server_not_initialized, "initialize comes first");
    return;
  }
  if (shut_down_ || (initialized_ && method == "initialize")) {
    reply_error(id, invalid_request, shut_down_ ? "the server is shut down" : "initialize comes once");
    return;
  }
  const auto handler = requests.find(method);
  if (handler == requests.end()) {
    reply_error(id, method_not_found, "no method " + method);
    return;
  }
  try {
    const json result = (this->*handler->second)(message.value("params", json::object()));
    write_message(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
  } catch (const json::exception& error) {
    reply_error(id, invalid_params, error.what());
  } catch (const RequestFailed& error) {
    reply_error(id, request_failed, error.what());
  } catch (const std::exception& error) {
    reply_error(id, internal_error, error.what());
  }
}

void Server::notification(json& message) {
  const auto handler = notifications.find(message.at("method").get_ref<const std::string&>());
  if (!initialized_ || shut_down_ || handler == notifications.end()) {
    return;  // dropped, as the protocol says
  }
  try {
    json params = message.contains("params") ? std::move(message["params"]) : json::object();
    (this->*handler->second)(params);
  } catch (const std::exception& error) {
    std::cerr << "toy-language-server: " << message.at("method").get<std::string>() << ": " << error.what() << '\n';
  }
}

void Server::reply_error(const json& id, int code, const std::string& why) {
  write_message(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", why}}}});
}

json Server::initialize(const json& params) {
  const json encodings = params.value("/capabilities/general/positionEncodings"_json_pointer, json::array());
  if (std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end()) {
    encoding_ = Encoding::utf8;
  }
  read_settings(params.value("initializationOptions", json::object()));
  initialized_ = true;
  return {{"capabilities",
           {{"positionEncoding", encoding_ == Encoding::utf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"renameProvider", true},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"."}}}}}},
          {"serverInfo", {{"name", "toy-language-server"}, {"version", "1.0.0"}}}};
}

json Server::shutdown(const json&) {
  shut_down_ = true;
  return nullptr;
}

void Server::initialized(json&) {}

// Every request is answered before the next message is read: none is left
// to cancel.
void Server::cancel(json&) {}

void Server::read_settings(const json& settings) {
  if (!settings.is_object()) {
    return;
  }
  const json& set = settings.contains("toyLanguageServer") ? settings["toyLanguageServer"] : settings;
  if (set.is_object() && set.contains("semicolonKeywordSet")) {
    keywords_ = set["semicolonKeywordSet"] == "core" ? KeywordSet::core : KeywordSet::full;
  }
}

void Server::did_change_configuration(json& params) {
  read_settings(params.value("settings", json::object()));
  for (auto& [uri, open] : documents_) {
    publish(open);
  }
}

void Server::did_open(json& params) {
  const json& item = params.at("textDocument");
  const std::string uri = item.at("uri").get<std::string>();
  const std::string path = path_of(uri).value_or(uri);
  const Language language = language_named(item.value("languageId", ""), path);
  json& text = params.at("textDocument").at("text");
  Open open{Document(std::move(text.get_ref<std::string&>()), encoding_), language, uri, path, {}, {}, {}};
  auto [entry, added] = documents_.insert_or_assign(uri, std::move(open));
  publish(entry->second);
  publish_including(entry->second.path);
}

// Documents that include one that changed see its text from now on.
void Server::publish_including(const std::string& path) {
  for (auto& [uri, open] : documents_) {
    if (open.path != path && open.includes.count(path) != 0) {
      publish(open);
    }
  }
}

void Server::did_change(json& params) {
  Open& open = document(params);
  for (json& change : params.at("contentChanges")) {
    if (change.contains("range")) {
      const json& range = change.at("range");
      open.document.replace({place_from(range.at("start")), place_from(range.at("end"))},
                            change.at("text").get_ref<const std::string&>());
    } else {
      open.document.replace_all(std::move(change.at("text").get_ref<std::string&>()));
    }
  }
  publish(open);
  publish_including(open.path);
}

void Server::did_close(json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    return;
  }
  for (const std::string& target : found->second.published) {
    write_diagnostics(out_, target, {});
  }
  const std::string path = found->second.path;
  documents_.erase(found);
  publish_including(path);
}

Server::Open& Server::document(const json& params) {
  const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
  if (found == documents_.end()) {
    throw RequestFailed("the document is not open");
  }
  return found->second;
}

const Server::Open* Server::open_at(const std::string& path) const {
  for (const auto& [uri, open] : documents_) {
    if (open.path == path) {
      return &open;
    }
  }
  return nullptr;
}

std::optional<std::string> Server::open_text(const std::string& path) const {
  if (const Open* open = open_at(path)) {
    return std::string(open->document.text());
  }
  return std::nullopt;
}

void Server::publish(Open& open) {
  open.includes.clear();
  const check::Findings found = check(open.language, keywords_, open.path, open.document.text(),
                                      [this, &open](const std::string& path) {
                                        open.includes.insert(path);
                                        return open_text(path);
                                      },
                                      open.values);
  // The findings shown at each URI: one published before is cleared unless
  // reported again. Each file's URI is looked up once.
  std::map<std::string, std::vector<const check::Finding*>> by_uri;
  for (const std::string& target : open.published) {
    by_uri.try_emplace(target);
  }
  by_uri.try_emplace(open.uri);
  std::vector<std::vector<const check::Finding*>*> of_file;
  for (const std::string& file : found.files) {
    of_file.push_back(&by_uri[uri_for(file)]);
  }
  for (const check::Finding& finding : found.list) {
    of_file[finding.file]->push_back(&finding);
  }
  open.published.clear();
  for (const auto& [target, shown] : by_uri) {
    if (!shown.empty()) {
      open.published.insert(target);
    }
    write_diagnostics(out_, target, shown);
  }
}

std::vector<Server::Located> Server::family(const Open& open) const {
  std::vector<Located> files;
  files.push_back({open.path, open.document, outline(open.language, open.document.text())});
  const std::string folder = folder_of(open.path);
  std::set<std::string> seen{open.path};
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const Symbol& symbol : files[i].symbols) {
      const std::string path = resolved(folder, symbol.name);
      if (symbol.kind != Symbol::Kind::include || !seen.insert(path).second) {
        continue;
      }
      std::optional<std::string> text = open_text(path);
      try {
        text = text ? text : read_included(path);
      } catch (const source_text::SourceError&) {
        continue;  // the diagnostics tell of it
      }
      std::vector<Symbol> symbols = outline(Language::line, *text);
      files.push_back({path, Document(std::move(*text), encoding_), std::move(symbols)});
    }
  }
  return files;
}

json Server::location(const Located& file, std::size_t start, std::size_t end) const {
  return {{"uri", uri_for(file.path)}, {"range", range_json(file.document, start, end)}};
}

std::string Server::uri_for(const std::string& path) const {
  const Open* open = open_at(path);
  return open != nullptr ? open->uri : uri_of(path);
}

std::size_t Server::offset_in(const Open& open, const json& params) const {
  return open.document.offset_of(place_from(params.at("position")));
}

json Server::document_symbols(const json& params) {
  const Open& open = document(params);
  json symbols = json::array();
  for (const Symbol& symbol : outline(open.language, open.document.text())) {
    if (symbol.kind == Symbol::Kind::include) {
      continue;
    }
    const bool function = symbol.kind == Symbol::Kind::function;
    const json name_range = range_json(open.document, symbol.offset, symbol.offset + symbol.name.size());
    symbols.push_back({{"name", symbol.name},
                       {"kind", function ? symbol_function : symbol_variable},
                       {"range", function ? range_json(open.document, symbol.offset, symbol.end_offset) : name_range},
                       {"selectionRange", name_range}});
  }
  return symbols;
}

json Server::folding(const json& params) {
  const Open& open = document(params);
  json ranges = json::array();
  for (const Symbol& symbol : outline(open.language, open.document.text())) {
    if (symbol.kind == Symbol::Kind::function) {
      ranges.push_back({{"startLine", open.document.place_of(symbol.offset).line},
                        {"endLine", open.document.place_of(symbol.end_offset).line}});
    }
  }
  return ranges;
}

json Server::definition(const json& params) {
  const Open& open = document(params);
  const std::size_t offset = offset_in(open, params);
  const std::vector<Located> files = family(open);
  const std::string folder = folder_of(open.path);
  for (const Symbol& symbol : files.front().symbols) {
    if (symbol.kind == Symbol::Kind::include && offset >= symbol.offset && offset <= symbol.end_offset) {
      const std::string path = resolved(folder, symbol.name);
      const json top = place_json({0, 0});
      return {{"uri", uri_for(path)}, {"range", {{"start", top}, {"end", top}}}};
    }
  }
  const std::string_view name = word_at(open.document.text(), offset);
  for (const Located& file : files) {
    if (const Symbol* symbol = declaration_of(file.symbols, name)) {
      return location(file, symbol->offset, symbol->offset + name.size());
    }
  }
  return nullptr;
}

json Server::references(const json& params) {
  const Open& open = document(params);
  const std::string name(word_at(open.document.text(), offset_in(open, params)));
  const bool with_declaration = params.value("/context/includeDeclaration"_json_pointer, true);
  json found = json::array();
  for (const Located& file : family(open)) {
    const Symbol* declaration = declaration_of(file.symbols, name);
    for (const std::size_t at : occurrences(file.document.text(), name)) {
      if (with_declaration || declaration == nullptr || declaration->offset != at) {
        found.push_back(location(file, at, at + name.size()));
      }
    }
  }
  return found;
}

json Server::rename(const json& params) {
  const Open& open = document(params);
  const std::string name(word_at(open.document.text(), offset_in(open, params)));
  const std::string new_name = params.at("newName").get<std::string>();
  const std::vector<Located> files = family(open);
  const bool declared = std::any_of(files.begin(), files.end(),
                                    [&](const Located& file) { return declaration_of(file.symbols, name) != nullptr; });
  if (!declared || new_name.empty() || text::has_non_word_char(new_name)) {
    throw RequestFailed("only a declared variable or function is renamed, to a name of letters and digits");
  }
  json changes = json::object();
  for (const Located& file : files) {
    json edits = json::array();
    for (const std::size_t at : occurrences(file.document.text(), name)) {
      edits.push_back({{"range", range_json(file.document, at, at + name.size())}, {"newText", new_name}});
    }
    if (!edits.empty()) {
      changes[uri_for(file.path)] = std::move(edits);
    }
  }
  return {{"changes", changes}};
}

json Server::hover(const json& params) {
  const Open& open = document(params);
  const std::string_view name = word_at(open.document.text(), offset_in(open, params));
  for (const Located& file : family(open)) {
    if (const Symbol* symbol = declaration_of(file.symbols, name)) {
      const std::string shown = symbol->kind == Symbol::Kind::function
                                    ? "func " + symbol->name
                                    : symbol->type_word + " " + symbol->name + " = " + declared_value(open.language, *symbol);
      return {{"contents", {{"kind", "plaintext"}, {"value", shown}}}};
    }
  }
  for (const WordHelp& word : vocabulary(open.language, keywords_)) {
    if (word.word == name) {
      return {{"contents", {{"kind", "plaintext"}, {"value", std::string(word.help)}}}};
    }
  }
  return nullptr;
}

json Server::completion(const json& params) {
  const Open& open = document(params);
  const std::size_t offset = offset_in(open, params);
  const std::string_view before = open.document.text().substr(0, offset);
  constexpr std::string_view library = "canvas.";
  const bool after_library = open.language == Language::line && before.ends_with(library);
  json items = json::array();
  for (const WordHelp& word : vocabulary(open.language, keywords_)) {
    const bool command = word.word.starts_with(library);
    if (after_library && !command) {
      continue;
    }
    const std::string_view label = after_library ? word.word.substr(library.size()) : word.word;
    items.push_back({{"label", label}, {"kind", command ? item_function : item_keyword}, {"detail", word.help}});
  }
  if (!after_library) {
    for (const Located& file : family(open)) {
      for (const Symbol& symbol : file.symbols) {
        if (symbol.kind != Symbol::Kind::include) {
          items.push_back({{"label", symbol.name},
                           {"kind", symbol.kind == Symbol::Kind::function ? item_function : item_variable}});
        }
      }
    }
  }
  return {{"isIncomplete", false}, {"items", items}};
}

int serve(std::istream& in, std::ostream& out) {
  Server server(out);
  for (;;) {
    if (const std::optional<int> status = server.handle(read_message(in))) {
      return *status;
    }
  }
}

}  // namespace lsp
