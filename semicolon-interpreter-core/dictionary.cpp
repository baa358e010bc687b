#include "dictionary.hpp"

namespace core_keyword_set {

const semicolon::Dictionary dictionary{
    {"LOG", "END", "_str", "_num"},
};

const semicolon::Dialect dialect{
    .dictionary = dictionary,
    .skip = semicolon::SkipRule::slash_first_or_second,
    .passes_over_blank_or_hash = false,
    .declarations = {{"_str", "str"}, {"_num", "num"}},
    .plus_pair = false,
    .endings = {"END"},
    .running_out_prints_123 = false,
    .input_and_delete = false,
};

}  // namespace core_keyword_set
