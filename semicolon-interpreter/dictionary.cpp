#include "dictionary.hpp"

namespace full_keyword_set {

using semicolon::Role;

const semicolon::Dictionary dictionary{{
    {"LOG", Role::log, ""},
    {"END", Role::ending, ""},
    {"CLOSE", Role::ending, ""},
    {"FUNC", Role::inert, ""},
    {"INPUT", Role::input, ""},
    {"DELETE", Role::remove, ""},
    {"_str", Role::declaration, "str"},
    {"_int", Role::declaration, "int"},
    {"_float", Role::declaration, "float"},
}};

const semicolon::Dialect dialect{
    .dictionary = dictionary,
    .skip = semicolon::SkipRule::hash_first,
    .passes_over_blank_or_hash = true,
    .plus_pair = true,
    .running_out_prints_123 = true,
    .running_out_report = "no END or CLOSE, so nothing runs",
};

}  // namespace full_keyword_set
