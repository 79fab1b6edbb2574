#pragma once

#include <cmath>
#include <cstdint>

namespace qv {

// The layout arithmetic rounds halves to the even neighbour (banker's rounding);
// std::round would move lamps and grid cells by one at every .5.
inline std::int64_t DelphiRound(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

}  // namespace qv
