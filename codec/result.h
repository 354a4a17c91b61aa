// Passing a failure up the call chain.

#pragma once

#include "codec/codec.h"

#define RETURN_IF_ERROR(expression)                                                                \
    do {                                                                                           \
        if (const ::vexa::Result error_ = (expression); error_ != ::vexa::Result::Ok) [[unlikely]] \
            return error_;                                                                         \
    } while (false)
