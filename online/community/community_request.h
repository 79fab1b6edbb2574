#pragma once
// What every request of the community client shares: the address on the
// configured service host, the client's headers, and the rule that only a
// 2xx reply is used. Also the checks that turn the service's names (item
// ids, address tails) into one safe file name component.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "host_sdk/core/types.h"

namespace community {

// The reply body of a 2xx answer; nothing for any other status, a failed
// transfer, a set cancel flag or a service that is not configured.
std::optional<std::string> ServiceRequest(const char* method, const CString& objectPath,
                                          const std::atomic<bool>* cancel);

// The headers the service expects with every request.
void AddServiceHeaders(std::vector<std::pair<std::string, std::string>>& headers);

// A query value, form-encoded as UTF-8, so a value cannot add parameters.
CString QueryValue(const CString& text);

// The address of a file on the service: the configured scheme and host with
// the path that follows the service's host name in address. Empty when the
// address is not an http or https address on that host.
CString ServiceFileAddress(const CString& address);

// One file or folder name made from text: separators, reserved and control
// characters become '_', leading and trailing dots and blanks go, and the
// length is capped, so the name stays inside the folder it is joined to.
// Empty when nothing is left.
CString SafeNameComponent(const CString& text);

// Element names of the service's replies are compared without regard to case.
bool NameIs(pugi::xml_node node, const char* name);
// Whole numbers as the service writes them; 0 for anything else.
std::int64_t ReadInteger(const CString& text);
float ReadFraction(const CString& text);

}  // namespace community
