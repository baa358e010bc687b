// A table of entries by exact, case-sensitive name: the name table of all
// three programs (words, file versions, the files of a check's findings)
// but for the variables, which a long script fills (name_table.hpp).
// Lookups take a string_view without making a string.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept {
    return boost::hash<std::string_view>{}(name);
  }
};

// Entries move when the table grows: hold names, not pointers, across inserts.
template <class Value>
using NameMap = boost::unordered_flat_map<std::string, Value, NameHash, std::equal_to<>>;
