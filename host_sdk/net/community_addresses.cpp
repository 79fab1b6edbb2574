/*
 * Builds the community service and site addresses from settings under HKEY_LOCAL_MACHINE and reads
 * them again on every call. Scheme and CheckedHost check the values and return empty text for
 * anything unusable. An empty scheme, host or base then makes every public getter return empty
 * text. Page and search addresses add aspect, language and query parameters to the site base, with
 * user text URL-encoded.
 */
#include "host_sdk/net/community_addresses.h"

#include "host_sdk/core/trace.h"
#include "host_sdk/net/url_encode.h"
#include "host_sdk/storage/settings.h"

namespace {

CString Setting(const wchar_t* name) { return StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), name).Get(); }

// Allows letters, digits, '-', '.', ':' for a port and brackets for a bracketed literal. A '/',
// '@', '?' or space rejects the whole setting, so no path or query can ride in on a host name.
bool IsHostText(const CString& host) {
  if (host.IsEmpty()) return false;
  for (wchar_t c : host.View()) {
    const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                    c == L'.' || c == L':' || c == L'[' || c == L']';
    if (!ok) return false;
  }
  return true;
}

// "https" or "http", or empty when the setting holds anything else.
CString Scheme() {
  // A missing setting means "https"; matching ignores case, so "HTTP" gives "http".
  CString scheme = Setting(L"Scheme");
  if (scheme.IsEmpty()) return L"https";
  scheme.MakeLower();
  if (scheme == L"https" || scheme == L"http") return scheme;
  ddumpf(L"community: scheme setting \"%s\" is neither http nor https", scheme);
  return CString();
}

// A missing setting returns empty silently; a present but invalid one returns empty and is traced.
CString CheckedHost(const wchar_t* name) {
  CString host = Setting(name);
  if (!host.IsEmpty() && !IsHostText(host)) {
    ddumpf(L"community: %s setting is not a host name", name);
    return CString();
  }
  return host;
}

CString ServiceHost() { return CheckedHost(L"ServerHost"); }

CString SiteBase() {
  const CString scheme = Scheme();
  CString host = CheckedHost(L"SiteHost");
  // The fallback to the service host applies only when SiteHost is absent. A SiteHost that is set
  // but invalid gives an empty base rather than the service host.
  if (host.IsEmpty() && Setting(L"SiteHost").IsEmpty()) host = ServiceHost();
  if (scheme.IsEmpty() || host.IsEmpty()) return CString();
  return scheme + L"://" + host;
}

// The text is converted to UTF-8, percent-encoded and widened again, so any language or search
// text fits in a query.
CString Encoded(const CString& text) {
  return Utf8ToWide(CURLEncode::URLEncode(CStringA(WideToUtf8(text.View()))).Str());
}

const wchar_t* AspectTag(BOOL project16x9) { return project16x9 ? L"16_9" : L"4_3"; }

CString PageAddress(const wchar_t* kind, BOOL project16x9, const CString& language) {
  const CString base = SiteBase();
  if (base.IsEmpty()) return CString();
  CString address = base + L"/templates/" + kind + L"?aspect=" + AspectTag(project16x9);
  if (!language.IsEmpty()) address += L"&lang=" + Encoded(language);
  return address;
}

}  // namespace

CString CPVURLMgr::GetServerAddress(int kind) {
  // The scheme is checked as well, so the host is returned only when a full address could be
  // built.
  if (kind == SERVICE_HOST) return Scheme().IsEmpty() ? CString() : ServiceHost();
  if (kind == SITE_BASE) return SiteBase();
  return CString();
}

CString CPVURLMgr::GetServiceAddress(const CString& objectPath) {
  const CString scheme = Scheme();
  const CString host = ServiceHost();
  if (scheme.IsEmpty() || host.IsEmpty()) return CString();
  CString path(objectPath);
  while (!path.IsEmpty() && (path[0] == L'/' || path[0] == L'\\')) path = path.Mid(1);
  return scheme + L"://" + host + L"/" + path;
}

CString CPVURLMgr::GetPiPPageAddress(BOOL project16x9, const CString& language) {
  return PageAddress(L"pip", project16x9, language);
}

CString CPVURLMgr::GetTitlePageAddress(BOOL project16x9, const CString& language) {
  return PageAddress(L"title", project16x9, language);
}

CString CPVURLMgr::GetParticlePageAddress(BOOL project16x9, const CString& language) {
  return PageAddress(L"particle", project16x9, language);
}

CString CPVURLMgr::GetSearchAddress(const CString& text, int kind, BOOL project16x9) {
  // Only kinds 0 to 2 are accepted.
  if (text.IsEmpty() || kind < 0 || kind > 2) return CString();
  const CString base = SiteBase();
  if (base.IsEmpty()) return CString();
  return base + L"/search?kind=" + CString(std::to_wstring(kind)) + L"&aspect=" + AspectTag(project16x9) + L"&q=" +
         Encoded(text);
}

CString CPVURLMgr::GetHomeAddress() {
  const CString base = SiteBase();
  return base.IsEmpty() ? CString() : base + L"/";
}

CString CPVURLMgr::GetUUIDOrNothing(wchar_t separator) {
  const CString id = Setting(L"UUID");
  // Up to 64 hex digits and hyphens, so the identifier can be appended to a query unencoded.
  if (id.IsEmpty() || id.GetLength() > 64) return CString();
  for (wchar_t c : id.View()) {
    const bool ok = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F') || c == L'-';
    if (!ok) return CString();
  }
  // With separator '&' this gives "&uuid=" followed by the identifier.
  return CString(separator, 1) + L"uuid=" + id;
}

// Read on every call, with "10.0" when the setting is missing.
CString GetQNVVersion() { return StringReg(HKEY_LOCAL_MACHINE, REG_PATH(), L"Version", L"10.0").Get(); }
