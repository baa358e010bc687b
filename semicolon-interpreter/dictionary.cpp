#include "dictionary.hpp"

namespace full_keyword_set {

const semicolon::Dictionary dictionary{
    {"LOG", "END", "CLOSE", "FUNC", "INPUT", "DELETE", "_str", "_int", "_float"},
};

const semicolon::Dialect dialect{
    .dictionary = dictionary,
    .skip = semicolon::SkipRule::hash_first,
    .passes_over_blank_or_hash = true,
    .declarations = {{"_str", "str"}, {"_int", "int"}, {"_float", "float"}},
    .plus_pair = true,
    .endings = {"CLOSE", "END"},
    .running_out_prints_123 = true,
    .input_and_delete = true,
};

}  // namespace full_keyword_set
