// Lends the panel the online module's services as the plug-in loads.

#include "online/community/community_packages.h"

namespace {

struct OnlineWiring {
  OnlineWiring() { SetCommunityPackages(&packages); }
  ~OnlineWiring() { SetCommunityPackages(nullptr); }
  CCommunityPackages packages;
};

OnlineWiring g_onlineWiring;

}  // namespace
