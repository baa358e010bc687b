// file: URIs and the paths they stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// The path of a file: URI, its %XX escapes decoded; nothing for another scheme.
std::optional<std::string> path_of(std::string_view uri);
std::string uri_of(std::string_view path);

}  // namespace lsp
