// The community service's list reply. Whatever the bytes are, the reader
// lists at most MaxResults items, never two whose ids name one folder (the
// second's download would take the first's files as stale), never offers an
// item to be fetched into a folder listed already, and reads preview numbers
// of any size without overflowing.
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "online/community/community_request.h"
#include "online/community/plaventa_query.h"

QV_FUZZ_TARGET(community_list) {
  std::set<std::wstring> listedFolders;
  // Stands in for the downloads: an item is listed when it has a folder and
  // a thumbnail to fetch, as a real download needs both.
  auto keep = [&listedFolders](PlaventaInfoClip& clip) {
    const CString folder = community::SafeNameComponent(clip.Id);
    QV_FUZZ_CHECK(listedFolders.count(std::wstring(folder.View())) == 0,
                  "an item was fetched into the folder of one listed");
    QV_FUZZ_CHECK(clip.PreviewCount >= 0 && clip.PreviewCount <= kPlaventaPreviewSlots,
                  "a preview count outside the slots");
    if (folder.IsEmpty() || clip.ThumbnailUrl.IsEmpty()) return false;
    listedFolders.insert(std::wstring(folder.View()));
    return true;
  };
  const std::vector<PlaventaInfoClip> list = CPlaventaQuery::ParseListReply(std::string(input), keep);
  QV_FUZZ_CHECK(static_cast<int>(list.size()) <= CPlaventaQuery::MaxResults, "more items than results");
  QV_FUZZ_CHECK(list.size() == listedFolders.size(), "an item listed that was not kept");
  std::set<std::wstring> folders;
  for (const PlaventaInfoClip& clip : list) {
    const CString folder = community::SafeNameComponent(clip.Id);
    QV_FUZZ_CHECK(!folder.IsEmpty(), "an item without a folder");
    QV_FUZZ_CHECK(folders.insert(std::wstring(folder.View())).second, "two items share a folder");
  }
}
