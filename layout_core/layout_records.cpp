#include "layout_core/layout_records.h"

namespace qv {

TAlphaColor ACIColorToAlphaColor(std::int32_t index) {
  // The eight standard colours, red/green/blue.
  static constexpr std::uint32_t kStandard[8] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00,
                                                 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF};
  if (index >= 0 && index < 8) return 0xFF000000u | kStandard[index];
  if (index == 256) return 0xFF000000u;
  // Wrapping unsigned arithmetic gives the low 8 bits also for negative numbers.
  const auto n = static_cast<std::uint32_t>(index);
  const std::uint32_t r = (40u * n) & 0xFF;
  const std::uint32_t g = (70u * n) & 0xFF;
  const std::uint32_t b = (110u * n) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace qv
