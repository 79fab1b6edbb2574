#pragma once
// Whether the machine is on a network, as the host library answers it: an
// interface other than loopback is up and has an address. It sends nothing.
// Tests and the demo host may put their own probe in its place.

#include <functional>

#include "host_sdk/core/types.h"

BOOL IsNetworkAlive();

namespace host_sdk {

// Replaces the interface check for the whole process (any thread may ask);
// an empty probe restores it.
void SetNetworkProbe(std::function<bool()> probe);

}  // namespace host_sdk
