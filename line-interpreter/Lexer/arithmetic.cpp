#include "arithmetic.hpp"
