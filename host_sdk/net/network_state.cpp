/*
 * Reports whether the machine is online. A probe installed through SetNetworkProbe decides when
 * one is set; otherwise the interface list is scanned. The probe sits in a mutex-guarded
 * shared_ptr that IsNetworkAlive copies, so replacing the probe never destroys one that is still
 * running.
 */
#include "host_sdk/net/network_state.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>

namespace {

std::mutex g_probeMutex;
std::shared_ptr<const std::function<bool()>> g_probe;

bool InterfaceIsUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // Stops at the first non-loopback interface that is up, running and carries an IPv4 or IPv6
  // address. A failing getifaddrs counts as offline.
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}

}  // namespace

BOOL IsNetworkAlive() {
  std::shared_ptr<const std::function<bool()>> probe;
  {
    std::lock_guard lock(g_probeMutex);
    probe = g_probe;
  }
  // The probe runs outside the lock so that it may take its time.
  return (probe ? (*probe)() : InterfaceIsUp()) ? TRUE : FALSE;
}

namespace host_sdk {

void SetNetworkProbe(std::function<bool()> probe) {
  std::lock_guard lock(g_probeMutex);
  g_probe = probe ? std::make_shared<const std::function<bool()>>(std::move(probe)) : nullptr;
}

}  // namespace host_sdk
