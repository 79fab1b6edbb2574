/*
 * Keeps the reported version in an atomic, so any thread may read or replace it.
 */
#include "host_sdk/core/os_version.h"

#include <atomic>

namespace {
constexpr int kDefaultOSVersion = 10;
std::atomic<int> g_osVersion{kDefaultOSVersion};
}  // namespace

int GetOSVersion() { return g_osVersion.load(); }

void SetOSVersion(int version) { g_osVersion.store(version > 0 ? version : kDefaultOSVersion); }
