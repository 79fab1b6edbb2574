/*
 * Installs a downloaded template package. The package is unpacked into "<package>.unpacked", and
 * FindTemplateListFolder searches that tree breadth first for the shallowest folder holding a
 * template list file. ReadListInfo takes the first template's PIPTYPE and TEMPLATEKEY from that
 * list. These decide the template's kind and whether a template of that key is already present,
 * either in the caller's key list or in one of the downloaded roots. A new template's folder is
 * moved under KindRoot with a name that is free there. The work folder is removed whatever the
 * outcome.
 */
#include "online/community/template_install.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <system_error>
#include <utility>

#include "host_sdk/core/files.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/storage/xml.h"
#include "online/community/community_request.h"
#include "online/community/template_package.h"

namespace fs = std::filesystem;

namespace {

constexpr int kParticlePipType = 4;
// A package is small; its tree is searched only this deep and this wide.
constexpr int kMaxSearchDepth = 6;
// The cap counts entries over a whole search, across every folder and root visited, not per
// folder; reaching it ends the search with an empty result.
constexpr int kMaxSearchEntries = 20000;

bool SameNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first, so std::equal never reads past b; each byte is lowered with
  // tolower, so only single-byte letters match without regard to case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A file counts as a list file when its name matches either the object or the title list name,
// ignoring case.
bool IsListFileName(const std::string& name) {
  for (const wchar_t* known : {OBJECT_TEMPLATE_LIST_FILE, TITLE_TEMPLATE_LIST_FILE})
    if (SameNoCase(name, WideToUtf8(known))) return true;
  return false;
}

// Only the folder's direct children are checked, and symlinks are skipped. Any directory error
// ends the scan with an empty path, the same result as no list file.
fs::path ListFileIn(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsListFileName(it->path().filename().string()))
      return it->path();
  return {};
}

struct ListInfo {
  int pipType = -1;  // -1: no template in the list
  CString key;
};

// The PIPTYPE (2, the readers' default, when none is given) and the
// TEMPLATEKEY of the list's first template.
ListInfo ReadListInfo(const fs::path& list) {
  ListInfo info;
  XMLHelper xml;
  if (!xml.LoadFile(FromPath(list))) return info;
  pugi::xml_node root = xml.SelectRootNode(L"TEMPLATE_MGR");
  if (!root) return info;
  for (pugi::xml_node l : root.children()) {
    if (!community::NameIs(l, "TEMPLATE_LIST")) continue;
    for (pugi::xml_node t : l.children()) {
      if (!community::NameIs(t, "TEMPLATE")) continue;
      // Setting the type as soon as a TEMPLATE element is seen marks that a template exists; a
      // PIPTYPE attribute that is not a number yields 0 from _wtoi.
      info.pipType = 2;
      for (pugi::xml_attribute a : t.attributes()) {
        if (XmlAttrName(a).CompareNoCase(L"PIPTYPE") == 0) info.pipType = _wtoi(XmlAttrValue(a));
        if (XmlAttrName(a).CompareNoCase(L"TEMPLATEKEY") == 0) info.key = XmlAttrValue(a);
      }
      // Only the first TEMPLATE of the first list that has one is read; a list with no TEMPLATE
      // leaves pipType at -1.
      return info;
    }
  }
  return info;
}

fs::path KindRoot(const fs::path& base, CommunityTemplateKind kind, int pipType) {
  switch (kind) {
    case CommunityTemplateKind::kTitle:
      return base / ToPath(DEFAULT_DOWNLOADED_TITLE_TEMPLATE);
    case CommunityTemplateKind::kParticle:
      return base / ToPath(DEFAULT_DOWNLOADED_PINP4_TEMPLATE);
    case CommunityTemplateKind::kObject:
      break;
  }
  // Object templates go by PIPTYPE: 1, 3 and 5 have their own roots, and every other value lands
  // in the PINP2 root (for example 0, 2 or 7).
  switch (pipType) {
    case 1:
      return base / ToPath(DEFAULT_DOWNLOADED_PINP1_TEMPLATE);
    case 3:
      return base / ToPath(DEFAULT_DOWNLOADED_PINP3_TEMPLATE);
    case 5:
      return base / ToPath(DEFAULT_DOWNLOADED_PINP5_TEMPLATE);
    default:
      return base / ToPath(DEFAULT_DOWNLOADED_PINP2_TEMPLATE);
  }
}

// The downloaded roots whose templates the rooms that take this kind list.
std::vector<fs::path> RootsOfRooms(const fs::path& base, CommunityTemplateKind wanted) {
  // A title room lists the title root only. Object and particle rooms each take either kind, so
  // all five PINP roots are searched for them.
  if (wanted == CommunityTemplateKind::kTitle) return {base / ToPath(DEFAULT_DOWNLOADED_TITLE_TEMPLATE)};
  std::vector<fs::path> roots;
  for (const wchar_t* root : {DEFAULT_DOWNLOADED_PINP1_TEMPLATE, DEFAULT_DOWNLOADED_PINP2_TEMPLATE,
                              DEFAULT_DOWNLOADED_PINP3_TEMPLATE, DEFAULT_DOWNLOADED_PINP4_TEMPLATE,
                              DEFAULT_DOWNLOADED_PINP5_TEMPLATE})
    roots.push_back(base / ToPath(root));
  return roots;
}

// The folder of a downloaded template of that key in one of the roots; empty when there is none.
fs::path InstalledFolderOfKey(const std::vector<fs::path>& roots, const CString& key) {
  // seen is shared by all roots, so the cap bounds the whole search; hitting it returns empty,
  // exactly as if the key were absent.
  int seen = 0;
  for (const fs::path& root : roots) {
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (++seen > kMaxSearchEntries) return {};
      if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
      const fs::path list = ListFileIn(it->path());
      // Only the immediate subfolders of each root are looked at, and a key matches the first
      // template of that folder's list, ignoring case.
      if (!list.empty() && key.CompareNoCase(ReadListInfo(list).key) == 0) return it->path();
    }
  }
  return {};
}

// Moves a folder, copying when it lives on another file system.
bool MoveFolder(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::rename(from, to, ec);
  if (!ec) return true;
  // A failed rename (for example across file systems) falls back to a recursive copy; a failed
  // copy removes the partial target so no half template stays in the root.
  ec.clear();
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return false;
  }
  // Removing the source is best effort: its error is cleared and the move still counts as done,
  // because the caller removes the whole work folder afterwards.
  fs::remove_all(from, ec);
  ec.clear();
  return true;
}

}  // namespace

// The search is breadth first, so the shallowest folder wins. For example, with root/a/b/list and
// root/c/list, root/c is found at depth 1 before root/a/b at depth 2. Subfolders are sorted so
// that ties between folders at one depth are broken the same way on every run.
fs::path FindTemplateListFolder(const fs::path& root) {
  std::deque<std::pair<fs::path, int>> folders{{root, 0}};
  int seen = 0;
  while (!folders.empty()) {
    auto [folder, depth] = folders.front();
    folders.pop_front();
    if (!ListFileIn(folder).empty()) return folder;
    // A folder at the depth limit is still checked for a list file, but its subfolders are not
    // queued.
    if (depth >= kMaxSearchDepth) continue;
    std::vector<fs::path> subs;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (++seen > kMaxSearchEntries) return {};
      if (it->is_directory(ec) && !it->is_symlink(ec)) subs.push_back(it->path());
    }
    std::sort(subs.begin(), subs.end());
    for (fs::path& sub : subs) folders.emplace_back(std::move(sub), depth + 1);
  }
  return {};
}

TemplateInstallResult InstallTemplatePackage(const fs::path& package, CommunityTemplateKind wanted,
                                             const fs::path& base, const std::atomic<bool>* cancel,
                                             const std::vector<CString>& installedKeys) {
  TemplateInstallResult result;
  if (base.empty()) {
    result.error = "no folder for downloaded templates";
    return result;
  }
  fs::path work = package;
  work += ".unpacked";
  std::error_code ec;
  // Any leftover work folder from an earlier run is removed first, because UnpackTemplatePackage
  // refuses a destination that exists.
  fs::remove_all(work, ec);
  result.error = UnpackTemplatePackage(package, work, cancel);
  // found is empty both when the unpacking failed and when no list file exists; only the second
  // case reaches the "holds no template" error, because an unpack error is already set.
  const fs::path found = result.error.empty() ? FindTemplateListFolder(work) : fs::path();
  const ListInfo info = found.empty() ? ListInfo() : ReadListInfo(ListFileIn(found));
  if (result.error.empty() && info.pipType < 0) result.error = "the package holds no template";
  if (result.error.empty()) {
    result.templateKey = info.key;
    // A title room makes every template a title whatever its PIPTYPE. Otherwise PIPTYPE 4 makes it
    // a particle and any other value an object.
    result.kind = wanted == CommunityTemplateKind::kTitle ? CommunityTemplateKind::kTitle
                  : info.pipType == kParticlePipType       ? CommunityTemplateKind::kParticle
                                                           : CommunityTemplateKind::kObject;
    // The rooms and the community pages know a template by its key: a
    // second download of one is the one installed, not a copy beside it.
    if (!info.key.IsEmpty()) {
      // The caller's keys alone can mark the template as installed before, even when no folder for
      // it is found on disk; in that case folder stays empty.
      result.installedBefore = std::any_of(installedKeys.begin(), installedKeys.end(),
                                           [&](const CString& key) { return info.key.CompareNoCase(key) == 0; });
      result.folder = InstalledFolderOfKey(RootsOfRooms(base, wanted), info.key);
      if (!result.folder.empty()) result.installedBefore = true;
    }
    if (!result.installedBefore) {
      const fs::path root = KindRoot(base, result.kind, info.pipType);
      // An error creating the root is not checked here; it shows up as a failed move below.
      fs::create_directories(root, ec);
      // Named after its own folder, or the package when it sat at the top.
      std::string stem = found == work ? package.stem().string() : found.filename().string();
      CString safe = community::SafeNameComponent(CString(Utf8ToWide(stem)));
      if (safe.IsEmpty()) safe = L"Template";
      fs::path target = root / ToPath(safe);
      // Names are tried as "Snow", "Snow (2)" and so on up to "Snow (999)". symlink_status makes
      // even a dangling link count as taken. If every name is taken, the exists check below turns
      // this into an error.
      for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n)
        target = root / ToPath(safe + L" (" + CString(std::to_wstring(n)) + L")");
      // Cancellation is checked once more after unpacking, just before anything is moved into the
      // root.
      if (cancel && cancel->load()) {
        result.error = "cancelled";
      } else if (fs::exists(fs::symlink_status(target, ec)) || !MoveFolder(found, target, ec)) {
        result.error = "cannot put the template into " + root.string();
      } else {
        result.folder = target;
      }
    }
  }
  // Removing the work folder also removes the source left behind by a copy-based move.
  fs::remove_all(work, ec);
  return result;
}
