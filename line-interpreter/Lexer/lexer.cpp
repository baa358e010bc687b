#include "lexer.hpp"
