#pragma once
// A byte count as a number and a unit for display ("%.2f %s").

#include <cstdint>

#include "host_sdk/core/types.h"

// value and unit receive the size in the largest binary unit (1 KB = 1024
// bytes) in which it is at least 1: "Bytes", "KB", "MB", "GB", "TB", "PB",
// "EB". A value that would show as 1024.00 moves to the next unit. FALSE (and
// nothing written) when an output is missing.
BOOL SpaceConvert(std::uint64_t bytes, double* value, CString* unit);
