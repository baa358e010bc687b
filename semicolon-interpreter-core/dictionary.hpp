// The core keyword set and the rules of the dialect that goes with it.
#pragma once

#include "dialect.hpp"

namespace core_keyword_set {

extern const semicolon::Dictionary dictionary;
extern const semicolon::Dialect dialect;

}  // namespace core_keyword_set
