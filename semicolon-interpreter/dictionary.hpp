// The full keyword set and the rules of the dialect that goes with it.
#pragma once

#include "dialect.hpp"

namespace full_keyword_set {

extern const semicolon::Dictionary dictionary;
extern const semicolon::Dialect dialect;

}  // namespace full_keyword_set
