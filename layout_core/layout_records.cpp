#include "layout_core/layout_records.h"

namespace qv {

TAlphaColor ACIColorToAlphaColor(std::int32_t index) {
  std::uint32_t r, g, b;
  switch (index) {
    case 0: r = 0, g = 0, b = 0; break;
    case 1: r = 255, g = 0, b = 0; break;
    case 2: r = 255, g = 255, b = 0; break;
    case 3: r = 0, g = 255, b = 0; break;
    case 4: r = 0, g = 255, b = 255; break;
    case 5: r = 0, g = 0, b = 255; break;
    case 6: r = 255, g = 0, b = 255; break;
    case 7: r = 255, g = 255, b = 255; break;
    case 256: r = 0, g = 0, b = 0; break;
    default: {
      // Wrapping unsigned arithmetic gives the low 8 bits also for negative numbers.
      const auto n = static_cast<std::uint32_t>(index);
      r = (40u * n) & 0xFF;
      g = (70u * n) & 0xFF;
      b = (110u * n) & 0xFF;
    }
  }
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace qv
