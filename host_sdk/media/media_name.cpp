/*
 * Builds a media name from a path and an optional index, and splits one again. EncryptMediaName
 * appends '|' and the decimal index, or only a bare '|' when the path already holds one.
 * DecryptMediaName splits at the last '|'.
 */
#include "host_sdk/media/media_name.h"

#include <limits>

namespace {

constexpr wchar_t kIndexMark = L'|';

// A canonical decimal int: digits only, no leading zero (but "0"), in range.
bool ParseIndex(std::wstring_view text, int& out) {
  // More than ten digits can never fit an int, whose largest value has ten.
  if (text.empty() || text.size() > 10) return false;
  if (text.size() > 1 && text.front() == L'0') return false;
  long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
  }
  if (value > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

CString EncryptMediaName(const CString& path, int index) {
  if (index >= 0) {
    CString name = path;
    name.AppendFormat(L"|%d", index);
    return name;
  }
  return path.Find(kIndexMark) < 0 ? path : path + kIndexMark;
}

CString DecryptMediaName(const CString& mediaName, int* index) {
  if (index) *index = -1;
  const int mark = mediaName.ReverseFind(kIndexMark);
  if (mark < 0) return mediaName;
  const std::wstring_view tail = mediaName.View().substr(static_cast<std::size_t>(mark) + 1);
  // A bare trailing '|' only protects a path that itself holds '|': it is stripped and no index is
  // given.
  if (tail.empty()) return mediaName.Left(mark);
  int value = -1;
  // A tail such as "007" or "x" is not an index, so the whole name is the path.
  if (!ParseIndex(tail, value)) return mediaName;
  if (index) *index = value;
  return mediaName.Left(mark);
}
