/*
 * Keeps one global provider pointer: Set stores it, Get returns it, null until set.
 */
#include "library_frame/community_packages.h"

namespace {
ICommunityPackages* g_pCommunityPackages = nullptr;
}  // namespace

void SetCommunityPackages(ICommunityPackages* packages) { g_pCommunityPackages = packages; }

ICommunityPackages* GetCommunityPackages() { return g_pCommunityPackages; }
