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
constexpr int kMaxSearchEntries = 20000;

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsListFileName(const std::string& name) {
  for (const wchar_t* known : {OBJECT_TEMPLATE_LIST_FILE, TITLE_TEMPLATE_LIST_FILE})
    if (SameNoCase(name, WideToUtf8(known))) return true;
  return false;
}

fs::path ListFileIn(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsListFileName(it->path().filename().string()))
      return it->path();
  return {};
}

// The PIPTYPE of the list's first template; 2 (the readers' default) when none is given.
int PipTypeOf(const fs::path& list) {
  XMLHelper xml;
  if (!xml.LoadFile(FromPath(list))) return -1;
  pugi::xml_node root = xml.SelectRootNode(L"TEMPLATE_MGR");
  if (!root) return -1;
  for (pugi::xml_node l : root.children()) {
    if (!community::NameIs(l, "TEMPLATE_LIST")) continue;
    for (pugi::xml_node t : l.children()) {
      if (!community::NameIs(t, "TEMPLATE")) continue;
      for (pugi::xml_attribute a : t.attributes())
        if (XmlAttrName(a).CompareNoCase(L"PIPTYPE") == 0) return _wtoi(XmlAttrValue(a));
      return 2;
    }
  }
  return -1;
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

// Moves a folder, copying when it lives on another file system.
bool MoveFolder(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::rename(from, to, ec);
  if (!ec) return true;
  ec.clear();
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return false;
  }
  fs::remove_all(from, ec);
  ec.clear();
  return true;
}

}  // namespace

fs::path FindTemplateListFolder(const fs::path& root) {
  std::deque<std::pair<fs::path, int>> folders{{root, 0}};
  int seen = 0;
  while (!folders.empty()) {
    auto [folder, depth] = folders.front();
    folders.pop_front();
    if (!ListFileIn(folder).empty()) return folder;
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
                                             const fs::path& base, const std::atomic<bool>* cancel) {
  TemplateInstallResult result;
  if (base.empty()) {
    result.error = "no folder for downloaded templates";
    return result;
  }
  fs::path work = package;
  work += ".unpacked";
  std::error_code ec;
  fs::remove_all(work, ec);
  result.error = UnpackTemplatePackage(package, work, cancel);
  if (result.error.empty()) {
    const fs::path found = FindTemplateListFolder(work);
    const int pipType = found.empty() ? -1 : PipTypeOf(ListFileIn(found));
    if (found.empty() || pipType < 0) {
      result.error = "the package holds no template";
    } else {
      result.kind = wanted == CommunityTemplateKind::kTitle ? CommunityTemplateKind::kTitle
                    : pipType == kParticlePipType            ? CommunityTemplateKind::kParticle
                                                             : CommunityTemplateKind::kObject;
      const fs::path root = KindRoot(base, result.kind, pipType);
      fs::create_directories(root, ec);
      // Named after its own folder, or the package when it sat at the top.
      std::string stem = found == work ? package.stem().string() : found.filename().string();
      CString safe = community::SafeNameComponent(CString(Utf8ToWide(stem)));
      if (safe.IsEmpty()) safe = L"Template";
      fs::path target = root / ToPath(safe);
      for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n)
        target = root / ToPath(safe + L" (" + CString(std::to_wstring(n)) + L")");
      if (cancel && cancel->load()) {
        result.error = "cancelled";
      } else if (fs::exists(fs::symlink_status(target, ec)) || !MoveFolder(found, target, ec)) {
        result.error = "cannot put the template into " + root.string();
      } else {
        result.folder = target;
      }
    }
  }
  fs::remove_all(work, ec);
  return result;
}
