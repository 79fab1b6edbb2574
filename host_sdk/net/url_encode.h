#pragma once
// URL encoding of 8-bit texts for query strings and form bodies, the
// application/x-www-form-urlencoded way: letters, digits and "*-._" stay,
// a blank becomes '+', every other byte becomes %XX (upper-case hex).

#include "host_sdk/core/types.h"

class CURLEncode {
 public:
  static CStringA URLEncode(const CStringA& text);
};
