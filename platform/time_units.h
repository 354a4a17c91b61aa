// Units of time. DirectShow and Media Foundation both count in ticks of 100 ns.

#pragma once

#include <cstdint>

namespace vexa {

inline constexpr int32_t kMsPerSecond = 1000;
inline constexpr int32_t kTicksPerMs = 10'000;
inline constexpr int32_t kTicksPerSecond = kMsPerSecond * kTicksPerMs;

}  // namespace vexa
