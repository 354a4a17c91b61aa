// Has the compiler check the arguments of a function that takes a printf format.

#pragma once

#include <cstdio>

// `position` counts from 1, and `this` is the first parameter of a method. The arguments follow the format.
#define VEXA_PRINTF_FORMAT(position) [[gnu::format(__MINGW_PRINTF_FORMAT, position, (position) + 1)]]
