#pragma once
// CPlaventaQuery: the client of the community service. For one content type,
// aspect and category it fetches the list of items, downloads each item's
// thumbnail and previews into the community download folder and keeps at
// most MaxResults items; it also reads the category list and downloads
// single files by address.
//
// The list query runs on a worker of its own and reports with a sent
// WM_PV_QUERY_DONE (wparam: the category id); the owner reads the items in
// that handler or after it. Everything else runs on the caller's thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "host_sdk/core/threads.h"
#include "host_sdk/core/types.h"
#include "library_frame/plaventa_info_clip.h"

class CWnd;

inline constexpr UINT WM_PV_QUERY_DONE = 1124;

class CPlaventaQuery {
 public:
  static constexpr int MaxResults = 5;
  // Content types: 0 picture-in-picture objects, 1 title templates, 2 the
  // kind without page, 3 particle objects. Aspects: 0 16:9, 1 4:3.
  CPlaventaQuery(CWnd* owner, int contentType, int aspect);
  ~CPlaventaQuery();
  CPlaventaQuery(const CPlaventaQuery&) = delete;
  CPlaventaQuery& operator=(const CPlaventaQuery&) = delete;

  // Stops a running query first (it does not report), then sets the query
  // path, the tags and the download folder, and forgets the categories.
  void SetQueryType(int contentType, int aspect);
  // Starts the list query of a category on the worker, after ending the
  // previous one; the list starts empty.
  void StartQuery(int categoryId);

  // Reads the category list on the calling thread into the map; an error
  // leaves the map as it was.
  void QueryCategories();
  BOOL LookupCategory(int categoryId, CString& name) const;
  int GetCategoryCount() const { return static_cast<int>(m_mapCategories.size()); }
  // The category ids in ascending order: a chooser shows position i as id
  // GetCategoryIds()[i], since the service's ids may have gaps.
  std::vector<int> GetCategoryIds() const;

  // Null for an index outside the list.
  const PlaventaInfoClip* GetClipAt(int index) const;
  int GetCount() const { return static_cast<int>(m_list.size()); }

  // Downloads one file of the service into the download folder under the
  // sub-folder (both names made safe), unless a file of that name and of the
  // expected size (any size above 0 when none is given) is there already.
  // localPath is the file, empty when nothing was stored.
  void DownloadFile(const CString& address, const CString& subFolder, CString& localPath,
                    std::int64_t expectedSize, const CString& fileName);
  // Fetches the thumbnail and the previews of one item into it; returns 1.
  BOOL DownloadPreviews(PlaventaInfoClip& clip);
  static CString FileNameFromUrl(const CString& address);

  int GetProgress() const { return m_nProgress; }
  int GetCategoryId() const { return m_nCategoryId; }
  const CString& GetQueryPath() const { return m_strQueryPath; }
  const CString& GetTypeTag() const { return m_strTypeTag; }
  const CString& GetAspectTag() const { return m_strAspectTag; }
  const CString& GetDownloadFolder() const { return m_strDownloadFolder; }
  // The folder of the type and aspect: where the reply cache and the items' files go.
  CString GetTagFolder() const;

 private:
  static UINT QueryThreadProc(LPVOID param);
  void RunQuery();
  void ParsePipList(pugi::xml_node pips);
  void ParsePip(pugi::xml_node pip);
  static void ParsePreviewImages(pugi::xml_node images, PlaventaInfoClip& clip);
  void StopWorker();

  std::vector<PlaventaInfoClip> m_list;
  std::unique_ptr<CWinThread> m_pThread;
  HWND m_hOwner = nullptr;
  CString m_strQueryPath;
  CString m_strDownloadFolder;
  std::atomic<int> m_nProgress{0};
  int m_nCategoryId = 0;
  CString m_strTypeTag;
  CString m_strAspectTag;
  // Set: a running worker does not report. Set from construction until the
  // first query.
  std::atomic<bool> m_bStop{true};
  // Set while a worker is being stopped: its transfers end at once.
  std::atomic<bool> m_bCancel{false};
  std::map<CString, CString> m_mapCategories;  // decimal id -> name
};
