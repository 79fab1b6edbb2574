/*
 * Keeps the list of title templates, with one entry per template folder. InitAllTemplateList takes
 * the roots and the localised list-file name on the caller's thread. It then starts a jthread
 * running LoadRoots, which visits each root's sub-folders in natural name order. For each folder,
 * LoadRoots parses the list file with ReadFolder and appends the result through AddEntry under
 * mutex_. InitTemplateListByPath and DelTemplate change the same vector under that mutex. Folders
 * are matched as lexically normalised paths (FolderKey), so two spellings of one folder compare
 * equal without touching the disk.
 */
#include "host_sdk/storage/title_template.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/storage/xml.h"

namespace fs = std::filesystem;

namespace {

// The folder as the list compares it: lexically normal, no final separator.
fs::path FolderKey(const CString& folder) {
  // lexically_normal keeps a final separator as an empty filename: "a/b/" stays "a/b/", and
  // parent_path then gives "a/b". A bare root has no relative part and is kept whole.
  fs::path p = ToPath(folder).lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

// Strictly below root, lexically; an empty root holds nothing.
bool IsInside(const fs::path& folder, const fs::path& root) {
  if (root.empty()) return false;
  // Example: with root "R", "R/x" gives "x" and is inside, "R" gives "." and is not, and "S/x"
  // gives "../S/x" and is not. An empty result means no relative path exists, which also counts as
  // outside.
  const fs::path rel = folder.lexically_relative(root);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return fs::is_regular_file(p, ec);
}

bool SameNoCase(const CString& a, const wchar_t* b) { return a.CompareNoCase(b) == 0; }

// The first child element with this name, compared without regard to case.
pugi::xml_node ChildNoCase(pugi::xml_node parent, const wchar_t* name) {
  for (pugi::xml_node child : parent.children())
    if (child.type() == pugi::node_element && SameNoCase(XmlName(child), name)) return child;
  return {};
}

// Leading decimal digits of the text; 0 when there are none.
long long LeadingInteger(const CString& text) {
  long long value = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // Example: "10.0" gives 10, "v2" gives 0 and "1.5" gives 1.
    value = value * 10 + (text[i] - L'0');
    // Stopping once past a million keeps long digit runs from overflowing; the value is still
    // above 1, so callers still refuse it.
    if (value > 1000000) break;  // far beyond any version we accept
  }
  return value;
}

// A file named by the template, kept inside its folder.
fs::path FileInFolder(const fs::path& folder, const CString& name) {
  if (name.IsEmpty()) return {};
  // A name such as "../x.jpg" normalises to a path outside the folder, which gives an empty path.
  // An absolute name replaces the folder and is refused unless it lies below it.
  const fs::path p = (folder / ToPath(name)).lexically_normal();
  return IsInside(p, folder) ? p : fs::path();
}

fs::path FindThumbnail(const fs::path& folder, const CString& thumbName) {
  // A named file is tried first (Thumb.jpg when no name is given). Thumb.png is the fallback
  // either way.
  const fs::path named = FileInFolder(folder, thumbName.IsEmpty() ? CString(L"Thumb.jpg") : thumbName);
  if (!named.empty() && IsFile(named)) return named;
  const fs::path png = folder / "Thumb.png";
  return IsFile(png) ? png : fs::path();
}

// Removes a template folder inside root without following links: a linked
// folder on the way down refuses, the folder itself as a link goes as a link.
bool RemoveTemplateFolder(const fs::path& folder, const fs::path& root) {
  std::error_code ec;
  fs::path current = root;
  const fs::path rel = folder.lexically_relative(root);
  // Callers pass only a folder strictly inside root, so rel is never empty and std::prev is valid.
  auto last = std::prev(rel.end());
  for (auto it = rel.begin(); it != last; ++it) {
    current /= *it;
    // A path that doesn't exist is no link and sets ec, so the walk goes on; only a real link
    // refuses.
    if (fs::is_symlink(current, ec)) return false;
  }
  current /= *last;
  // fs::remove deletes the link itself and not what it points to.
  if (fs::is_symlink(current, ec)) return fs::remove(current, ec);
  // A folder that is already gone counts as removed.
  if (!fs::exists(current, ec)) return true;
  fs::remove_all(current, ec);
  return !ec;
}

}  // namespace

CTitleTemplate::CTitleTemplate() = default;

CTitleTemplate::~CTitleTemplate() {
  // The loader uses this object's members, so it is told to stop and joined before any of them is
  // destroyed.
  loader_.request_stop();
  if (loader_.joinable()) loader_.join();
}

CTitleTemplate::Roots CTitleTemplate::CurrentRoots(bool create) {
  Roots roots;
  const CString module = WAGetModulePath();
  // A root whose base folder is unknown stays empty; LoadRoots skips it and IsInside puts nothing
  // in it.
  if (!module.IsEmpty()) roots.preset = FolderKey(module + DEFAULT_PRESET_TITLE_TEMPLATE_FOLDER);
  const CString documents = WAGetDocumentsPath(create);
  if (!documents.IsEmpty()) roots.custom = FolderKey(documents + DEFAULT_CUSTOM_TITLE_TEMPLATE);
  const CString downloads = WAGetDownloadedTemplateBase(create);
  if (!downloads.IsEmpty()) {
    const CString folder = downloads + DEFAULT_DOWNLOADED_TITLE_TEMPLATE;
    if (create) CreateDir(folder);
    roots.downloaded = FolderKey(folder);
  }
  return roots;
}

std::unique_ptr<CTitleTemplate::Entry> CTitleTemplate::ReadFolder(const fs::path& folder, const Roots& roots,
                                                                  const CString& localisedListName) {
  fs::path listFile = folder / ToPath(localisedListName);
  // The list file's name is tried in the folder first, then TITLE_TEMPLATE_LIST_FILE.
  if (!IsFile(listFile)) listFile = folder / ToPath(TITLE_TEMPLATE_LIST_FILE);
  if (!IsFile(listFile)) return nullptr;

  XMLHelper xml;
  if (!xml.LoadFile(FromPath(listFile))) return nullptr;
  const pugi::xml_node root = xml.SelectRootNode(L"TEMPLATE_MGR");
  if (!root) return nullptr;
  for (pugi::xml_attribute a : root.attributes())
    if (SameNoCase(XmlAttrName(a), L"VERSION") && LeadingInteger(XmlAttrValue(a)) > 1) return nullptr;
  // Looking under an empty node finds nothing, so a missing TEMPLATE_LIST also ends in an empty
  // element.
  const pugi::xml_node element = ChildNoCase(ChildNoCase(root, L"TEMPLATE_LIST"), L"TEMPLATE");
  if (!element) return nullptr;

  auto entry = std::make_unique<Entry>();
  entry->folder = folder;
  TITLE_TEMPLATE_ITEM& item = entry->item;
  CString version, thumbName, type;
  // A repeated attribute overwrites the earlier value, so the last one wins.
  for (pugi::xml_attribute a : element.attributes()) {
    const CString name = XmlAttrName(a);
    const CString value = XmlAttrValue(a);
    if (SameNoCase(name, L"ALIAS")) item.strName = value;
    else if (SameNoCase(name, L"CATEGORY")) item.strCategory = value;
    else if (SameNoCase(name, L"VERSION")) version = value;
    else if (SameNoCase(name, L"EXTRAGROUP")) item.bExtraGroup = SameNoCase(value, L"TRUE");
    else if (SameNoCase(name, L"_3DTYPE")) item.b3D = !value.IsEmpty() && !SameNoCase(value, L"3D-Like");
    else if (SameNoCase(name, L"ASPECTRATIO")) item.b16x9 = value == L"16:9";
    else if (SameNoCase(name, L"TEMPLATEKEY")) item.strTemplateKey = value;
    else if (SameNoCase(name, L"PARENTTEMPLATEKEY")) item.strParentTemplateKey = value;
    else if (SameNoCase(name, L"THUMBNAME")) thumbName = value;
    else if (SameNoCase(name, L"TYPE")) type = value;
  }
  if (item.strName.IsEmpty()) item.strName = FromPath(folder.filename());
  if (item.strParentTemplateKey.IsEmpty()) item.strParentTemplateKey = item.strTemplateKey;
  const int dot = version.Find(L'.');
  // Example: "10.0" has its dot at 2 and gives " v10". "10" (no dot) and ".5" (dot at 0) give no
  // group.
  if (dot > 0) item.strGroup = AppendVerNumberToGroupName(L" v" + version.Left(dot));

  // Where a folder lies wins over TYPE, and custom is tested before downloaded and preset in case
  // the roots are nested.
  if (IsInside(folder, roots.custom)) item.nType = TITLE_TEMPLATE_CUSTOM;
  else if (IsInside(folder, roots.downloaded)) item.nType = TITLE_TEMPLATE_DOWNLOADED;
  else if (IsInside(folder, roots.preset)) item.nType = TITLE_TEMPLATE_PRESET;
  else if (SameNoCase(type, L"custom")) item.nType = TITLE_TEMPLATE_CUSTOM;
  else if (SameNoCase(type, L"downloaded")) item.nType = TITLE_TEMPLATE_DOWNLOADED;
  else item.nType = TITLE_TEMPLATE_PRESET;

  item.strFilePath = FromPath(listFile);
  item.strThumbPath = FromPath(FindThumbnail(folder, thumbName));
  GetFileCreateTime(item.strFilePath, &item.ftCreated);
  return entry;
}

void CTitleTemplate::InitAllTemplateList() {
  // started_ is checked and set under the lock, so concurrent calls start only one loader.
  std::lock_guard lock(mutex_);
  if (started_) return;
  started_ = true;
  // Settings are read here, on the caller's thread, not on the loader.
  loader_ = std::jthread([this, roots = CurrentRoots(true), name = GetMUITitleTemplateName()](
                             std::stop_token stopping) { LoadRoots(stopping, roots, name); });
}

void CTitleTemplate::LoadRoots(std::stop_token stopping, Roots roots, CString localisedListName) {
  for (const fs::path* root : {&roots.preset, &roots.custom, &roots.downloaded}) {
    if (root->empty()) continue;
    std::vector<fs::path> folders;
    std::error_code ec;
    // Iteration ends at the first error, keeping what was found so far; a missing root yields no
    // folders.
    for (fs::directory_iterator it(*root, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec)) folders.push_back(it->path().lexically_normal());
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
      // StrCmpLogicalW compares digit runs as numbers, so "T2" sorts before "T10".
      return StrCmpLogicalW(FromPath(a.filename()), FromPath(b.filename())) < 0;
    });
    for (const fs::path& folder : folders) {
      if (folderHook_) folderHook_(folder, stopping);
      // The stop check comes after the hook, so a stop requested while the hook holds the loader
      // takes effect before this folder is read.
      if (stopping.stop_requested()) return;
      // A folder already added by InitTemplateListByPath is not added twice.
      if (auto entry = ReadFolder(folder, roots, localisedListName)) AddEntry(std::move(entry));
    }
  }
  std::function<void()> onReady;
  {
    std::lock_guard lock(mutex_);
    ready_ = true;
    // The handler is copied under the lock and called after it is released, so it may call list
    // methods that take mutex_.
    onReady = onReady_;
  }
  if (onReady) onReady();
}

bool CTitleTemplate::AddEntry(std::unique_ptr<Entry> entry) {
  std::lock_guard lock(mutex_);
  // Folders are compared as normalised paths, not by name or key.
  for (const auto& e : entries_)
    if (e->folder == entry->folder) return false;
  entries_.push_back(std::move(entry));
  return true;
}

// ready_ is atomic, so it is read without the mutex.
BOOL CTitleTemplate::IsTemplateListReady() const { return ready_ ? TRUE : FALSE; }

// Not locked; the loader reads folderHook_ without synchronisation, so it has to be set before the
// loader starts.
void CTitleTemplate::SetFolderHook(FolderHook hook) { folderHook_ = std::move(hook); }

void CTitleTemplate::SetReadyHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  onReady_ = std::move(handler);
}

int CTitleTemplate::GetTemplateCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(entries_.size());
}

BOOL CTitleTemplate::GetTemplateItem(int index, TITLE_TEMPLATE_ITEM* item) const {
  std::lock_guard lock(mutex_);
  if (!item || index < 0 || index >= static_cast<int>(entries_.size())) return FALSE;
  *item = entries_[static_cast<std::size_t>(index)]->item;
  return TRUE;
}

int CTitleTemplate::GetTemplateIndex(const CString& folder) const {
  if (folder.IsEmpty()) return -1;
  // Normalising the same way as the stored folders makes a final separator irrelevant.
  const fs::path key = FolderKey(folder);
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->folder == key) return static_cast<int>(i);
  return -1;
}

BOOL CTitleTemplate::InitTemplateListByPath(const CString& folder) {
  if (folder.IsEmpty()) return FALSE;
  // Reading happens before locking, so disk access doesn't block other callers, and a failed read
  // leaves the list untouched; CurrentRoots(false) creates no folders.
  std::unique_ptr<Entry> entry = ReadFolder(FolderKey(folder), CurrentRoots(false), GetMUITitleTemplateName());
  if (!entry) return FALSE;
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) {
    if (e->folder == entry->folder) {
      // Replacing in place keeps the template's index.
      e = std::move(entry);
      return TRUE;
    }
  }
  entries_.push_back(std::move(entry));
  return TRUE;
}

BOOL CTitleTemplate::DelTemplate(int index) {
  std::unique_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(entries_.size())) return FALSE;
    // The entry leaves the list under the lock; the disk removal below runs without holding it.
    entry = std::move(entries_[static_cast<std::size_t>(index)]);
    entries_.erase(entries_.begin() + index);
  }
  const Roots roots = CurrentRoots(false);
  // Preset folders are never deleted, and only the first root that holds the folder is used.
  for (const fs::path* root : {&roots.custom, &roots.downloaded}) {
    if (!IsInside(entry->folder, *root)) continue;
    if (!RemoveTemplateFolder(entry->folder, *root))
      ddumpf(L"CTitleTemplate::DelTemplate: %s stays on disk", FromPath(entry->folder));
    break;
  }
  // TRUE even when the folder stays on disk, since the entry has already left the list.
  return TRUE;
}
