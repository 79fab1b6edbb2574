#pragma once
// CPlaventaQuery: the client of the community service. For one content type,
// aspect and category it fetches the list of items, downloads each item's
// thumbnail and previews into the community download folder and keeps at
// most MaxResults items; it also reads the category list and downloads
// single files by address.
//
// The list query and the category list run as jobs of the shared background
// work, one at a time; each reports on the owner's thread with a sent
// WM_PV_QUERY_DONE (wparam: the category id) or WM_PV_CATEGORIES_DONE once
// its results are in place. DownloadFile runs on the caller's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "host_sdk/core/types.h"
#include "library_frame/plaventa_info_clip.h"

class CWnd;

inline constexpr UINT WM_PV_QUERY_DONE = 1124;
// Sent by the worker when a category list fetch ended (wparam 1 when the
// list arrived); the owner takes it with AdoptFetchedCategories.
inline constexpr UINT WM_PV_CATEGORIES_DONE = 1125;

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
  // Reads the category list on the worker (after ending the previous job)
  // and reports with WM_PV_CATEGORIES_DONE; the map changes only in
  // AdoptFetchedCategories, on the owner's thread.
  void StartCategories();
  // Takes the list the last StartCategories fetched; false when none arrived.
  bool AdoptFetchedCategories();
  // A reply nested deeper than this is not read (nor kept).
  static constexpr int kMaxReplyDepth = 32;
  // The nesting depth of elements in an XML text, counted without parsing.
  static int ReplyDepth(const std::string& reply);
  // Reads a list reply: each item, in order, goes to keep, which fetches its
  // files and says whether it is listed. An item whose id names the folder
  // of one listed already is skipped, and at most MaxResults are listed.
  // Nothing for a reply that is not a list or is nested too deep.
  static std::vector<PlaventaInfoClip> ParseListReply(const std::string& reply,
                                                      const std::function<bool(PlaventaInfoClip&)>& keep,
                                                      const std::atomic<bool>* cancel = nullptr);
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
  // expected size is there already. Without an expected size a file of that
  // name may be another address's, so it is fetched again and replaced.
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
  // On the worker: the items of the current category, at most MaxResults.
  std::vector<PlaventaInfoClip> RunQuery();
  // The category list from the service; nothing on any failure.
  std::optional<std::map<CString, CString>> FetchCategories(const std::atomic<bool>* cancel) const;
  static PlaventaInfoClip ParsePip(pugi::xml_node pip);
  static void ParsePreviewImages(pugi::xml_node images, PlaventaInfoClip& clip);
  void StopWorker();

  std::vector<PlaventaInfoClip> m_list;
  HWND m_hOwner = nullptr;
  CString m_strQueryPath;
  CString m_strDownloadFolder;
  std::atomic<int> m_nProgress{0};
  int m_nCategoryId = 0;
  CString m_strTypeTag;
  CString m_strAspectTag;
  // Set while the worker's job is being stopped: its transfers end at once.
  std::atomic<bool> m_bCancel{false};
  std::map<CString, CString> m_mapCategories;  // decimal id -> name
  // Set by the finish of a category fetch, taken by AdoptFetchedCategories.
  std::optional<std::map<CString, CString>> m_fetchedCategories;
};
