#pragma once
// What the template rooms ask of the community about one template: its page,
// download count and rating, by template key. The community client installs
// a factory that makes one source per room; until then every room gets a
// source that knows nothing, so the tips show the plain kind line.
//
// A source may answer from a cache and fetch on a thread of its own; once a
// key's facts have arrived it posts WM_PV_TEMPLATE_INFO_READY to the room.

#include <functional>
#include <memory>

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

struct TemplateCommunityInfo {
  CString Key;
  CString PipUrl;  // empty when the service does not know the key (or has not answered)
  int DownloadCount = 0;
  float RatingScore = 0.0f;
  int Fetched = 0;  // 1 once the key was asked for, whatever the answer
};

class ITemplateInfoSource {
 public:
  virtual ~ITemplateInfoSource() = default;
  // 1 with the cached facts (possibly not fetched yet); 0 when the key was
  // not known and is now queued (info untouched).
  virtual int GetTemplateInfo(TemplateCommunityInfo* info, const CString& key) = 0;
  // Forgets every cached key (the sign-in or network state changed).
  virtual void Clear() = 0;
};

using TemplateInfoSourceFactory = std::function<std::unique_ptr<ITemplateInfoSource>(CWnd* room)>;

// Installs the factory the rooms use from now on; an empty one restores the
// source that knows nothing.
void SetTemplateInfoSourceFactory(TemplateInfoSourceFactory factory);
std::unique_ptr<ITemplateInfoSource> MakeTemplateInfoSource(CWnd* room);

// Only keys of the 8-4-4-4-12 hexadecimal form are ever sent to the service.
bool IsWellFormedTemplateKey(const CString& key);
