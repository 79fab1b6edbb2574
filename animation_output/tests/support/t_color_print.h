#pragma once

#include <ostream>

#include "layout_core/layout_records.h"

namespace qv {

// Colours in failure messages as (r,g,b,w).
inline void PrintTo(const t_color& c, std::ostream* os) {
  *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.w} << ")";
}

}  // namespace qv
