#pragma once
// Pictures for the engine tests, in the engine's byte order (B, G, R, A).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host_sdk/core/types.h"

namespace dsp_test {

struct Bgra {
  BYTE b, g, r, a;
};

inline std::vector<BYTE> Solid(int w, int h, Bgra c) {
  std::vector<BYTE> p(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < p.size(); i += 4) {
    p[i] = c.b;
    p[i + 1] = c.g;
    p[i + 2] = c.r;
    p[i + 3] = c.a;
  }
  return p;
}

// Colour gradients, a bright disc and a checkered band, so that blurs, edge
// filters, colour changes and geometry each leave their own mark.
inline std::vector<BYTE> TestScene(int w, int h, bool second = false) {
  std::vector<BYTE> p(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      BYTE* px = &p[(std::size_t(y) * w + x) * 4];
      int r = 255 * x / w, g = 255 * y / h, b = 255 - 255 * (x + y) / (w + h);
      if (second) std::swap(r, b), g = 255 - g;
      const int dx = x - w / 3, dy = y - h / 2;
      if (dx * dx + dy * dy < (h / 4) * (h / 4)) r = g = b = second ? 30 : 235;
      if (y > h * 3 / 4 && ((x / 4 + y / 4) % 2 == 0)) r = g = b = second ? 250 : 10;
      px[0] = BYTE(b);
      px[1] = BYTE(g);
      px[2] = BYTE(r);
      px[3] = 255;
    }
  }
  return p;
}

inline double MeanAbsDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4)
    for (int c = 0; c < 3; ++c, ++n) sum += std::abs(int(a[i + c]) - int(b[i + c]));
  return n ? sum / double(n) : 0;
}

inline Bgra PixelAt(const std::vector<BYTE>& p, int w, int x, int y) {
  const BYTE* px = &p[(std::size_t(y) * w + x) * 4];
  return {px[0], px[1], px[2], px[3]};
}

}  // namespace dsp_test
