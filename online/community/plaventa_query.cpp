/*
 * Fetches community items for one content type, aspect and category. SetQueryType builds the query
 * path and download folders, and StartQuery runs RunQuery on the shared background work; the
 * finish callback moves the result into m_list and sends WM_PV_QUERY_DONE to the owner. RunQuery
 * caches the raw reply in the tag folder and parses it through ParseListReply, ParsePip and
 * ParsePreviewImages, and DownloadFile fetches each item's thumbnail and previews before the item
 * is listed. Categories come either synchronously through QueryCategories or through
 * StartCategories followed by AdoptFetchedCategories, and both paths use FetchCategories. Each
 * call that starts a job runs StopWorker first, and m_bCancel is shared with the worker's
 * transfers so that a stop ends them early.
 */
#include "online/community/plaventa_query.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/xml.h"
#include "online/community/community_request.h"

namespace {

// Written into the tag folder each time RunQuery receives a reply, replacing the previous copy.
constexpr wchar_t kQueryCacheFile[] = L"queryPIP_cache.xml";

// tag becomes a sub-folder name under the download folder; path is the servlet query for that
// type.
struct TypeEntry {
  const wchar_t* tag;
  const wchar_t* path;
};
// The index is the content type: SetQueryType reads kTypes[contentType], so the order of entries
// fixes which number selects which type.
constexpr TypeEntry kTypes[] = {
    {L"EE", L"servlet/queryPIP?PIPtype=EE"},
    {L"TT", L"servlet/queryPIP?PIPtype=TT"},
    {L"MT", L"servlet/queryPIP?PIPtype=MT"},
    {L"PFX", L"servlet/queryPIP?PIPtype=PFX"},
};

// Used both for category map keys and for the cateId query value, so the two always share one
// form, e.g. 7 gives "7".
CString Decimal(std::int64_t value) { return CString(std::to_wstring(value)); }

// The language code, or empty when the host has none.
CString LanguageCode() {
  wchar_t code[32] = {};
  // A negative result from GetMUICurLangCode means no code, and the caller then omits the locid or
  // Locid parameter.
  return GetMUICurLangCode(code, 32) >= 0 ? CString(code) : CString();
}

// A decimal category id as the map keys it ("007" and "7" are one), or empty.
CString CategoryKey(const CString& text) {
  CString t(text);
  t.Trim();
  // At most nine digits, so _wtoi cannot overflow an int (999999999 still fits); a sign or space
  // inside the text fails the digit check.
  if (t.IsEmpty() || t.GetLength() > 9) return CString();
  for (wchar_t c : t.View()) {
    if (c < L'0' || c > L'9') return CString();
  }
  // Round-tripping through _wtoi drops leading zeros: " 007 " is trimmed to "007", read as 7 and
  // keyed "7".
  return Decimal(_wtoi(t.GetString()));
}

}  // namespace

// Only the owner's window handle is kept; both done messages are sent to it.
CPlaventaQuery::CPlaventaQuery(CWnd* owner, int contentType, int aspect)
    : m_hOwner(owner ? owner->GetSafeHwnd() : nullptr) {
  SetQueryType(contentType, aspect);
}

CPlaventaQuery::~CPlaventaQuery() { StopWorker(); }

// Returns at once when no job of this object is busy. Otherwise it raises m_bCancel so running
// transfers and parse loops stop early, and clears the flag after CancelOwner returns so the next
// job starts uncancelled.
void CPlaventaQuery::StopWorker() {
  if (!host_sdk::BackgroundWork::Shared().Busy(this)) return;
  m_bCancel = true;
  // Also drops a finish that has not run: a stopped job never reports.
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
  m_bCancel = false;
}

void CPlaventaQuery::SetQueryType(int contentType, int aspect) {
  // The worker reads the path and the folders; they change only once it is gone.
  StopWorker();
  m_strTypeTag.Empty();
  // The aspect tag defaults to "4_3" for every aspect except 0, including values other than 0 and
  // 1, which add no aspectRatio parameter.
  m_strAspectTag = L"4_3";
  m_strQueryPath.Empty();
  // An out-of-range contentType leaves the query path empty, so RunQuery returns an empty list
  // without asking the service. Example: type 1, aspect 0 gives tag "TT", aspect tag "16_9" and a
  // path ending "&aspectRatio=16:9&cateId=".
  if (contentType >= 0 && contentType < static_cast<int>(std::size(kTypes))) {
    m_strTypeTag = kTypes[contentType].tag;
    m_strQueryPath = kTypes[contentType].path;
    if (aspect == 0) {
      m_strAspectTag = L"16_9";
      m_strQueryPath += L"&aspectRatio=16:9";
    } else if (aspect == 1) {
      m_strQueryPath += L"&aspectRatio=4:3";
    }
    // The path ends at the parameter name so RunQuery can append the decimal category id directly.
    m_strQueryPath += L"&cateId=";
  }
  m_strDownloadFolder = WAGetApplicationDataPath() + PLAVENTA_DOWNLOAD_PATH;
  CreateDir(m_strDownloadFolder);
  m_nCategoryId = 0;
  // The category id and map are reset here, so a caller has to fetch categories again after
  // changing the type.
  m_mapCategories.clear();
}

// Example: type "TT" with aspect "16_9" gives the download folder followed by "TT/16_9/"; an
// invalid type gives the download folder followed by "4_3/".
CString CPlaventaQuery::GetTagFolder() const {
  CString folder = m_strDownloadFolder;
  if (!m_strTypeTag.IsEmpty()) folder += m_strTypeTag + L"/";
  if (!m_strAspectTag.IsEmpty()) folder += m_strAspectTag + L"/";
  return folder;
}

void CPlaventaQuery::StartQuery(int categoryId) {
  StopWorker();
  m_nCategoryId = categoryId;
  // Cleared before submitting, so GetCount returns 0 while the query runs.
  m_list.clear();
  // Shared between the job and the finish callback, so the result lives on after the job lambda
  // ends; m_list is written only in the finish.
  auto found = std::make_shared<std::vector<PlaventaInfoClip>>();
  host_sdk::BackgroundWork::Shared().Submit(
      this, [this, found](host_sdk::JobContext&) { *found = RunQuery(); },
      [this, found, categoryId](bool cancelled) {
        // A cancelled finish leaves m_list empty and sends nothing.
        if (cancelled) return;
        m_list = std::move(*found);
        ::SendMessage(m_hOwner, WM_PV_QUERY_DONE, static_cast<WPARAM>(categoryId), 0);
      });
}

// Runs on the worker. It reads the path and category id, which change only after StopWorker.
std::vector<PlaventaInfoClip> CPlaventaQuery::RunQuery() {
  std::vector<PlaventaInfoClip> list;
  // Without network or a valid type there is nothing to ask; the owner still
  // hears that the (empty) query is done, so it does not wait for ever.
  if (IsNetworkAlive() && !m_strQueryPath.IsEmpty()) {
    CString version = L"qnvVer=10";
    StringReg postfix(HKEY_LOCAL_MACHINE, REG_PATH(), L"QNVVer_postfix");
    // The registry postfix is appended right after the version number, e.g. a postfix "b" gives
    // "qnvVer=10b".
    if (postfix.Load()) version += community::QueryValue(postfix.Get());
    // Example for category 5: the query path, then "5&token=", the encoded token, "&", the
    // version, and whatever GetUUIDOrNothing returns.
    CString path = m_strQueryPath + Decimal(m_nCategoryId) + L"&token=" +
                   community::QueryValue(PVLoginData::GetToken()) + L"&" + version +
                   CPVURLMgr::GetUUIDOrNothing(L'&');
    const CString language = LanguageCode();
    if (!language.IsEmpty()) path += L"&locid=" + community::QueryValue(language);

    // With no reply the list stays empty, but the finish still reports.
    if (std::optional<std::string> reply = community::ServiceRequest("GET", path, &m_bCancel)) {
      const CString folder = GetTagFolder();
      CreateDir(folder);
      // Kept exactly as it came: never re-serialised.
      std::error_code error;
      // A failed cache write only sets error, which is not checked; the list is still parsed from
      // the reply in memory.
      host_sdk::WriteFileAtomically(std::filesystem::path(WideToUtf8((folder + kQueryCacheFile).View())), *reply,
                                    error);
      list = ParseListReply(
          *reply,
          [this](PlaventaInfoClip& clip) {
            // An item is listed only if its thumbnail ended up as a regular file, so an item whose
            // thumbnail failed is dropped and takes no result slot.
            DownloadPreviews(clip);
            std::error_code ec;
            return !clip.ThumbnailFile.IsEmpty() &&
                   std::filesystem::is_regular_file(std::filesystem::path(WideToUtf8(clip.ThumbnailFile.View())), ec);
          },
          &m_bCancel);
    }
  }
  return list;
}

std::vector<PlaventaInfoClip> CPlaventaQuery::ParseListReply(const std::string& reply,
                                                             const std::function<bool(PlaventaInfoClip&)>& keep,
                                                             const std::atomic<bool>* cancel) {
  std::vector<PlaventaInfoClip> list;
  // A reply nested past any real list is not parsed at all.
  XMLHelper xml;
  // The cheap depth scan runs before the XML load, so a deeply nested reply is never parsed.
  if ((cancel && *cancel) || ReplyDepth(reply) > kMaxReplyDepth || !xml.LoadXMLBytes(reply)) return list;
  pugi::xml_node pips = xml.Document().document_element();
  // The root must be PIPs, and children other than pip are skipped.
  if (!community::NameIs(pips, "PIPs")) return list;
  for (pugi::xml_node node : pips.children()) {
    // Only listed items count toward MaxResults: once five are kept, the remaining pip elements
    // are neither parsed nor downloaded. Cancel is checked once per item.
    if (static_cast<int>(list.size()) >= MaxResults || (cancel && *cancel)) break;
    if (!community::NameIs(node, "pip")) continue;
    PlaventaInfoClip clip = ParsePip(node);
    // One folder per item: an item whose id names the folder of one listed
    // already would take its files as stale ones of its own.
    const CString folder = community::SafeNameComponent(clip.Id);
    // Compared after SafeNameComponent, so two different ids that give the same folder name count
    // as taken. A linear scan suffices because the list never holds more than MaxResults items.
    const bool taken = std::any_of(list.begin(), list.end(), [&folder](const PlaventaInfoClip& listed) {
      return community::SafeNameComponent(listed.Id) == folder;
    });
    // keep runs only for untaken items, so a skipped item triggers no downloads.
    if (!taken && keep(clip)) list.push_back(std::move(clip));
  }
  return list;
}

// Unknown children are ignored, and a repeated child overwrites the value taken from the earlier
// one.
PlaventaInfoClip CPlaventaQuery::ParsePip(pugi::xml_node pip) {
  PlaventaInfoClip clip;
  clip.Id = XmlAttr(pip, L"id");
  for (pugi::xml_node child : pip.children()) {
    if (community::NameIs(child, "title")) {
      clip.Title = XmlText(child);
    } else if (community::NameIs(child, "pipURL")) {
      clip.PipUrl = XmlText(child);
    } else if (community::NameIs(child, "piptype")) {
      clip.PipType = XmlText(child);
    } else if (community::NameIs(child, "fileURL")) {
      clip.FileUrl = XmlText(child);
      // A negative size becomes 0.
      clip.FileSize = std::max<std::int64_t>(0, community::ReadInteger(XmlAttr(child, L"size")));
    } else if (community::NameIs(child, "thumbnail")) {
      clip.ThumbnailUrl = XmlText(child);
    } else if (community::NameIs(child, "templatekey")) {
      clip.TemplateKey = XmlText(child);
    } else if (community::NameIs(child, "previewimages")) {
      ParsePreviewImages(child, clip);
    } else if (community::NameIs(child, "statistics")) {
      for (pugi::xml_node figure : child.children()) {
        if (community::NameIs(figure, "downloadcount")) {
          // Clamped before narrowing, so a count beyond int32 saturates instead of wrapping.
          clip.DownloadCount = static_cast<std::int32_t>(
              std::clamp<std::int64_t>(community::ReadInteger(XmlText(figure)), INT32_MIN, INT32_MAX));
        } else if (community::NameIs(figure, "ratingscore")) {
          clip.RatingScore = community::ReadFraction(XmlText(figure));
        }
      }
    }
  }
  return clip;
}

// The first pass counts image elements for PreviewCount; the second places each URL in the slot
// its ID attribute names.
void CPlaventaQuery::ParsePreviewImages(pugi::xml_node images, PlaventaInfoClip& clip) {
  int count = 0;
  for (pugi::xml_node child : images.children()) {
    if (community::NameIs(child, "image")) ++count;
  }
  // The record has kPlaventaPreviewSlots entries; images past them are left out.
  clip.PreviewCount = std::min(count, kPlaventaPreviewSlots);
  // n is the slot for the next image: an image without ID takes the slot after the previous one.
  // An ID attribute on any element child, image or not, moves n.
  std::int64_t n = 0;
  for (pugi::xml_node child : images.children()) {
    if (child.type() != pugi::node_element) continue;
    for (pugi::xml_attribute attribute : child.attributes()) {
      if (XmlAttrName(attribute).CompareNoCase(L"ID") == 0) {
        // Numbers past the slots all mean "no slot"; clamping first keeps the
        // smallest one from overflowing.
        const std::int64_t id = community::ReadInteger(XmlAttrValue(attribute));
        // The attribute name is matched case-insensitively. Examples: ID "3" gives slot 2; ID "0"
        // or a negative ID gives slot 0; any ID beyond the slots gives kPlaventaPreviewSlots,
        // meaning no slot.
        n = id > 0 ? std::min<std::int64_t>(id - 1, kPlaventaPreviewSlots) : 0;
        break;
      }
    }
    if (community::NameIs(child, "image")) {
      // An image without a slot is not stored, but n still advances.
      if (n < kPlaventaPreviewSlots) clip.PreviewUrl[n] = XmlText(child);
      ++n;
    }
  }
}

BOOL CPlaventaQuery::DownloadPreviews(PlaventaInfoClip& clip) {
  // Without an id the files would land among other items' files.
  if (community::SafeNameComponent(clip.Id).IsEmpty()) return TRUE;
  // The item's file size is not the thumbnail's, so it is no size to check it by.
  DownloadFile(clip.ThumbnailUrl, clip.Id, clip.ThumbnailFile, 0, L"Thumb.png");
  // The thumbnail is always attempted; cancellation is checked only between previews. Preview i =
  // 0 is saved as "Thumb_001.png".
  for (int i = 0; i < clip.PreviewCount && i < kPlaventaPreviewSlots; ++i) {
    if (m_bCancel) break;
    CString name;
    name.Format(L"Thumb_%03d.png", i + 1);
    DownloadFile(clip.PreviewUrl[i], clip.Id, clip.PreviewFile[i], 0, name);
  }
  return TRUE;
}

// Example: "a/b/c.png" gives "c.png"; an address without a slash is returned whole.
CString CPlaventaQuery::FileNameFromUrl(const CString& address) {
  const int slash = address.ReverseFind(L'/');
  return slash < 0 ? address : address.Mid(slash + 1);
}

void CPlaventaQuery::DownloadFile(const CString& address, const CString& subFolder, CString& localPath,
                                  std::int64_t expectedSize, const CString& fileName) {
  namespace fs = std::filesystem;
  // Emptied first, so every early return leaves it empty.
  localPath.Empty();
  const CString url = community::ServiceFileAddress(address);
  // Nothing is fetched for an address the service mapping rejects.
  if (url.IsEmpty()) return;
  // An explicit fileName takes precedence over the address's last segment.
  const CString name = community::SafeNameComponent(fileName.IsEmpty() ? FileNameFromUrl(address) : fileName);
  if (name.IsEmpty()) return;
  CString folder = GetTagFolder();
  // A sub-folder whose safe name is empty aborts the download rather than writing into the tag
  // folder itself.
  if (!subFolder.IsEmpty()) {
    const CString sub = community::SafeNameComponent(subFolder);
    if (sub.IsEmpty()) return;
    folder += sub + L"/";
  }
  if (!CreateDir(folder)) return;
  const CString path = folder + name;
  const fs::path target(WideToUtf8(path.View()));

  std::error_code ec;
  // symlink_status examines a link itself, not its target.
  const fs::file_status status = fs::symlink_status(target, ec);
  if (fs::exists(status)) {
    // An existing file is reused only with a known expected size that matches; DownloadPreviews
    // passes 0, so thumbnails and previews are always fetched again.
    if (fs::is_regular_file(status) && expectedSize > 0) {
      const std::uintmax_t size = fs::file_size(target, ec);
      if (!ec && size == static_cast<std::uintmax_t>(expectedSize)) {
        localPath = path;
        m_nProgress = 100;
        return;
      }
    }
    // A folder of that name is left alone; a link is removed, so the new
    // copy never writes through it. A plain file is replaced only once the
    // new one is complete.
    if (fs::is_directory(status)) return;
    // A regular file stays in place for HttpDownload to replace. Any other entry is removed, and
    // the download stops if the removal fails.
    if (!fs::is_regular_file(status) && !fs::remove(target, ec)) return;
  }

  m_nProgress = 0;
  host_sdk::HttpRequest request;
  request.url = WideToUtf8(url.View());
  community::AddServiceHeaders(request.headers);
  request.cancel = &m_bCancel;
  // 0 tells the request the size is unknown.
  request.expectedBytes = expectedSize > 0 ? static_cast<std::uint64_t>(expectedSize) : 0;
  // Example: 512 of 2048 expected bytes gives 25. The cap keeps the value at 100 when more bytes
  // arrive than expected; without an expected size, progress stays 0 until completion sets 100.
  request.progress = [this, expectedSize](std::uint64_t received, std::uint64_t) {
    if (expectedSize > 0) {
      m_nProgress = static_cast<int>(
          std::min<std::uint64_t>(100, received * 100 / static_cast<std::uint64_t>(expectedSize)));
    }
  };
  const host_sdk::HttpResult result = host_sdk::HttpDownload(request, target);
  if (!result.Ok()) {
    // The address is logged in redacted form; localPath stays empty.
    ddumpf(L"community: download of %s failed: %s",
           CString(Utf8ToWide(host_sdk::RedactedAddress(request.url))),
           CString(Utf8ToWide(result.errorText)));
    return;
  }
  localPath = path;
  m_nProgress = 100;
}

// Returns nothing on no network, no reply, an empty reply, excess depth or an unparsable reply. A
// parsed reply without a categories element gives an empty map.
std::optional<std::map<CString, CString>> CPlaventaQuery::FetchCategories(const std::atomic<bool>* cancel) const {
  if (!IsNetworkAlive()) return std::nullopt;
  CString path = L"servlet/getCategory";
  const CString language = LanguageCode();
  if (!language.IsEmpty()) path += L"?Locid=" + community::QueryValue(language);
  const std::optional<std::string> reply = community::ServiceRequest("POST", path, cancel);
  if (!reply || reply->empty() || ReplyDepth(*reply) > kMaxReplyDepth) return std::nullopt;
  XMLHelper xml;
  if (!xml.LoadXMLBytes(*reply)) return std::nullopt;
  std::map<CString, CString> categories;
  for (pugi::xml_node top : xml.Document().children()) {
    if (!community::NameIs(top, "categories")) continue;
    for (pugi::xml_node category : top.children()) {
      if (!community::NameIs(category, "category")) continue;
      const CString key = CategoryKey(XmlAttr(category, L"categoryid"));
      // Normalised keys make "007" and "7" one entry; a later duplicate overwrites the name.
      if (!key.IsEmpty()) categories[key] = XmlText(category);
    }
    // Only the first top-level categories element is read.
    break;
  }
  return categories;
}

void CPlaventaQuery::QueryCategories() {
  // Merges into the existing map: ids missing from the new reply keep their old names. This runs
  // on the caller's thread and cannot be cancelled.
  if (auto categories = FetchCategories(nullptr))
    for (auto& [key, name] : *categories) m_mapCategories[key] = name;
}

void CPlaventaQuery::StartCategories() {
  StopWorker();
  // Reset first, so a result from an earlier fetch can never be adopted after this one starts.
  m_fetchedCategories.reset();
  auto fetched = std::make_shared<std::optional<std::map<CString, CString>>>();
  host_sdk::BackgroundWork::Shared().Submit(
      this, [this, fetched](host_sdk::JobContext&) { *fetched = FetchCategories(&m_bCancel); },
      [this, fetched](bool cancelled) {
        if (cancelled) return;
        m_fetchedCategories = std::move(*fetched);
        ::SendMessage(m_hOwner, WM_PV_CATEGORIES_DONE, m_fetchedCategories ? 1 : 0, 0);
      });
}

bool CPlaventaQuery::AdoptFetchedCategories() {
  if (!m_fetchedCategories) return false;
  // Merges like QueryCategories, then resets, so a second call returns false until another fetch
  // arrives.
  for (auto& [key, name] : *m_fetchedCategories) m_mapCategories[key] = name;
  m_fetchedCategories.reset();
  return true;
}

int CPlaventaQuery::ReplyDepth(const std::string& reply) {
  int depth = 0;
  int deepest = 0;
  // Stops one character early because each step looks at the next character. Example:
  // "<a><b/></a>" gives depth 1 at a and 2 at b, which is the deepest; "/>" and "</" then return
  // to 0, so the result is 2.
  for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
    if (reply[i] == '<') {
      const char next = reply[i + 1];
      if (next == '/') {
        // Floored at 0, so stray closings cannot push the count negative and hide later nesting.
        depth = std::max(0, depth - 1);
      } else if (next != '?' && next != '!') {
        deepest = std::max(deepest, ++depth);
      }
    } else if (reply[i] == '/' && reply[i + 1] == '>') {
      depth = std::max(0, depth - 1);
    }
  }
  return deepest;
}

BOOL CPlaventaQuery::LookupCategory(int categoryId, CString& name) const {
  // Decimal(categoryId) builds the same key form as CategoryKey, so id 7 finds the entry stored
  // from "007".
  auto it = m_mapCategories.find(Decimal(categoryId));
  if (it == m_mapCategories.end()) return FALSE;
  name = it->second;
  return TRUE;
}

std::vector<int> CPlaventaQuery::GetCategoryIds() const {
  std::vector<int> ids;
  for (const auto& entry : m_mapCategories) ids.push_back(_wtoi(entry.first.GetString()));
  // Keys are strings, so the map orders "10" before "9"; sorting gives numeric order, e.g. {10, 9}
  // becomes 9, 10.
  std::sort(ids.begin(), ids.end());
  return ids;
}

const PlaventaInfoClip* CPlaventaQuery::GetClipAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_list.size())) return nullptr;
  // The pointer stays valid only until m_list is next cleared or replaced by StartQuery or its
  // finish.
  return &m_list[static_cast<std::size_t>(index)];
}
