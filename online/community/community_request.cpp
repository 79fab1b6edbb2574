/*
 * Holds the pieces shared by the community client's requests: the headers sent, a fetch from the
 * configured service that yields the body or nothing, form encoding of query values, and the
 * mapping of an outside address onto the service. It also turns service text into safe name
 * components and numbers, answering with empty or zero rather than failing.
 */
#include "online/community/community_request.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "host_sdk/core/trace.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/url_encode.h"

namespace community {

namespace {

constexpr int kMaxNameLength = 100;

bool StartsWithNoCase(const CString& text, const CString& prefix) {
  // A text shorter than the prefix never matches.
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

}  // namespace

void AddServiceHeaders(std::vector<std::pair<std::string, std::string>>& headers) {
  headers.emplace_back("User-Agent", "Cinevold");
  headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
}

std::optional<std::string> ServiceRequest(const char* method, const CString& objectPath,
                                          const std::atomic<bool>* cancel) {
  // An empty address means no service host is configured.
  const CString address = CPVURLMgr::GetServiceAddress(objectPath);
  if (address.IsEmpty()) {
    ddumpf(L"community: no service host configured");
    return std::nullopt;
  }
  host_sdk::HttpRequest request;
  request.method = method;
  request.url = WideToUtf8(address.View());
  AddServiceHeaders(request.headers);
  request.cancel = cancel;
  host_sdk::HttpResult result = host_sdk::HttpFetch(request);
  if (!result.Ok()) {
    // The address as traced leaves out the query, which holds the token.
    ddumpf(L"community: %s %s failed (status %d): %s", CString(method),
           CString(Utf8ToWide(host_sdk::RedactedAddress(request.url))), static_cast<int>(result.status),
           CString(Utf8ToWide(result.errorText)));
    return std::nullopt;
  }
  return std::move(result.body);
}

CString QueryValue(const CString& text) {
  return CString(Utf8ToWide(CURLEncode::URLEncode(CStringA(WideToUtf8(text.View()))).Str()));
}

CString ServiceFileAddress(const CString& address) {
  const CString host = CPVURLMgr::GetServerAddress(CPVURLMgr::SERVICE_HOST);
  const CString base = CPVURLMgr::GetServiceAddress(CString());
  if (host.IsEmpty() || base.IsEmpty()) return CString();
  CString rest;
  if (StartsWithNoCase(address, L"http://")) {
    rest = address.Mid(7);
  } else if (StartsWithNoCase(address, L"https://")) {
    rest = address.Mid(8);
  } else {
    return CString();
  }
  if (!StartsWithNoCase(rest, host)) return CString();
  CString path = rest.Mid(host.GetLength());
  // "host.example" must not match "host.example.evil".
  if (!path.IsEmpty() && path[0] != L'/' && path[0] != L'\\') return CString();
  path.TrimLeft(L"/\\");
  // An address naming only the host has no file to fetch.
  if (path.IsEmpty()) return CString();
  return base + path;
}

CString SafeNameComponent(const CString& text) {
  CString name;
  for (wchar_t c : text.View()) {
    const bool reserved = c < 0x20 || c == 0x7F || std::wcschr(L"/\\:*?\"<>|", c) != nullptr;
    name.AppendChar(reserved ? L'_' : c);
  }
  name.Trim(L". ");
  if (name.GetLength() > kMaxNameLength) name = name.Left(kMaxNameLength);
  // Trimmed again because the cut at 100 can end on a dot or blank, as a name whose 100th
  // character is '.'.
  name.TrimRight(L". ");
  return name;
}

bool NameIs(pugi::xml_node node, const char* name) {
  return node.type() == pugi::node_element && ::strcasecmp(node.name(), name) == 0;
}

std::int64_t ReadInteger(const CString& text) {
  CString t(text);
  t.Trim();
  if (t.IsEmpty()) return 0;
  wchar_t* end = nullptr;
  // Cleared first so that an out-of-range value, which sets errno, is caught; trailing text such
  // as "12a" also gives 0.
  errno = 0;
  const long long value = std::wcstoll(t.GetString(), &end, 10);
  if (errno != 0 || !end || *end != L'\0') return 0;
  return value;
}

float ReadFraction(const CString& text) {
  CString t(text);
  t.Trim();
  if (t.IsEmpty()) return 0.0f;
  wchar_t* end = nullptr;
  const double value = std::wcstod(t.GetString(), &end);
  // value != value is true only for NaN, which gives 0 like unparsed text.
  if (!end || *end != L'\0' || value != value) return 0.0f;
  return static_cast<float>(value);
}

}  // namespace community
