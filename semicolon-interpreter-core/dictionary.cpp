#include "dictionary.hpp"

namespace core_keyword_set {

using semicolon::Role;

const semicolon::Dictionary dictionary{{
    {"LOG", Role::log, ""},
    {"END", Role::ending, ""},
    {"_str", Role::declaration, "str"},
    {"_num", Role::declaration, "num"},
}};

const semicolon::Dialect dialect{
    .dictionary = dictionary,
    .skip = semicolon::SkipRule::slash_first_or_second,
    .passes_over_blank_or_hash = false,
    .plus_pair = false,
    .running_out_prints_123 = false,
    .running_out_report = "",
};

}  // namespace core_keyword_set
