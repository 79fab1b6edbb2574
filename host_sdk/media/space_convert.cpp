/*
 * Divides a byte count by 1024 until it would not show as 1024.00, stopping at EB.
 */
#include "host_sdk/media/space_convert.h"

#include <iterator>

BOOL SpaceConvert(std::uint64_t bytes, double* value, CString* unit) {
  if (!value || !unit) return FALSE;
  static const wchar_t* const kUnits[] = {L"Bytes", L"KB", L"MB", L"GB", L"TB", L"PB", L"EB"};
  double v = static_cast<double>(bytes);
  std::size_t u = 0;
  // Two decimals are shown: 1023.996 KB would read "1024.00 KB".
  while (v >= 1023.995 && u + 1 < std::size(kUnits)) {
    // 1048575 bytes: 1023.999 KB would round up, so it becomes 0.99999 MB.
    v /= 1024.0;
    ++u;
  }
  *value = v;
  *unit = kUnits[u];
  return TRUE;
}
