#pragma once
// Where the community service and its site are, and the host's version text.
//
// The scheme and the host names are configuration, never built in: settings
// under HKEY_LOCAL_MACHINE, key QNV_PLAVENTA_PATH():
//   "Scheme"      "https" (when missing) or "http"
//   "ServerHost"  host[:port] of the service that the community client queries
//   "SiteHost"    host[:port] of the site pages; the service host when missing
//   "UUID"        this installation's identifier, sent along when present
// Without a valid scheme and host every address is empty, so a caller makes
// no request rather than one to a made-up place.

#include "host_sdk/core/types.h"

class CPVURLMgr {
 public:
  enum ServerKind { SERVICE_HOST = 0, SITE_BASE = 1 };

  // Kind 0: the service's host name (with ":port" when set); kind 1: the
  // site's base address "scheme://host" without a final '/'. Empty otherwise.
  static CString GetServerAddress(int kind);
  // "scheme://host/" and the service object path ("servlet/getCategory?...")
  // with its leading '/' or '\' characters dropped.
  static CString GetServiceAddress(const CString& objectPath);

  // The site pages with more templates of a kind, for the project's aspect;
  // a language code, when given, asks for the page in that language.
  static CString GetPiPPageAddress(BOOL project16x9, const CString& language = CString());
  static CString GetTitlePageAddress(BOOL project16x9, const CString& language = CString());
  static CString GetParticlePageAddress(BOOL project16x9, const CString& language = CString());
  // Search kinds: 0 titles, 1 picture-in-picture objects, 2 particles. Empty
  // for an empty text or another kind.
  static CString GetSearchAddress(const CString& text, int kind, BOOL project16x9);
  static CString GetHomeAddress();

  // The separator and "uuid=" with the installation's identifier, or nothing
  // when none is configured (or it is not a plain identifier).
  static CString GetUUIDOrNothing(wchar_t separator);
};

// The host's version text: setting "Version" under HKEY_LOCAL_MACHINE,
// REG_PATH(); "10.0" when missing.
CString GetQNVVersion();

// The community download folder below the host's application-data folder,
// joined directly to it (both end with a separator).
inline constexpr wchar_t PLAVENTA_DOWNLOAD_PATH[] = L"Plaventa/Download/";
