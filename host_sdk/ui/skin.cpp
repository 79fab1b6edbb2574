/*
 * Loads skin layouts from a skin folder, finds tags across every layout opened from one manager,
 * resolves their rectangles, caches their pictures and paints views. A layout built from a folder
 * has no skin of its own; OpenSkin makes layouts that hold a parsed SkinFile and the manager's
 * Shared part, which holds the parsed skins, the layout list and the picture cache.
 * PreloadPictures starts pool jobs that decode the folder's images into Shared::preloaded, and
 * CachedImage takes from there before reading a file itself. RefreshLayout stores the parent
 * rectangle and scale that later rectangle lookups and PaintView use.
 */
#include "host_sdk/ui/skin.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include <QImageReader>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/skin_file.h"
#include "host_sdk/core/trace.h"

namespace host_sdk::skin {

// What every layout under one manager shares: the folder, the skins read so
// far, the layouts in opening order and the pictures handed out.
struct Shared {
  // Guards files, layouts, images and preloaded, which read-ahead jobs on pool threads also touch.
  std::mutex mutex;
  CString folder;
  // Parsed skins by file name, so every layout opened for one name shares one SkinFile.
  std::map<std::wstring, std::shared_ptr<const SkinFile>> files;
  // Find searches these in this order after the asking layout's own skin; each layout adds itself
  // when built and removes itself when destroyed.
  std::vector<const CTessellor*> layouts;
  // Key is (owner, file, width, height); the owner is "skin:item" for tags and empty for
  // LoadImageW, so one file can be cached under several keys. The bitmaps belong to this cache.
  std::map<std::tuple<std::wstring, std::wstring, int, int>, HBITMAP> images;
  // Pictures read ahead on the pool, by file name, each handed out once.
  std::map<std::wstring, HBITMAP> preloaded;
  // The read-ahead's parts, one owner each so that they run side by side.
  char preloadOwners[4] = {};

  // Runs when the last holder lets go, which can be a read-ahead job rather than a layout.
  ~Shared() {
    for (const auto& [key, bitmap] : images) DeleteObject(bitmap);
    for (const auto& [file, bitmap] : preloaded) DeleteObject(bitmap);
  }

  // The picture read ahead for file, now the caller's; null when none was.
  HBITMAP TakePreloaded(const std::wstring& file) {
    // The caller must hold mutex. Erasing the entry means a second call for the same file returns
    // null.
    auto it = preloaded.find(file);
    if (it == preloaded.end()) return nullptr;
    HBITMAP bitmap = it->second;
    preloaded.erase(it);
    return bitmap;
  }
};

}  // namespace host_sdk::skin

using host_sdk::skin::Item;
using host_sdk::skin::Shared;
using host_sdk::skin::SkinFile;
using host_sdk::skin::View;

namespace {

// The folder set with SetSkinFolder, empty until one is set.
std::mutex g_folderMutex;
CString g_skinFolder;

// One missing-tag handler serves all layouts; the mutex lets any thread swap or read it.
std::mutex g_handlerMutex;
CTessellor::MissingTagHandler g_missingTag;

// Adds a trailing "/" unless one of the two separators is already there; "skins" becomes "skins/",
// and an empty folder stays empty.
CString WithSeparator(CString folder) {
  if (!folder.IsEmpty() && folder.Right(1) != L"/" && folder.Right(1) != L"\\") folder += L"/";
  return folder;
}

// A null tag becomes the empty string, which FindOwn never matches.
std::wstring Key(LPCWSTR tag) { return tag ? std::wstring(tag) : std::wstring(); }

}  // namespace

CString GetSkinFolder() {
  std::lock_guard lock(g_folderMutex);
  // Without a set folder the default is the module path plus "system/skins/".
  return g_skinFolder.IsEmpty() ? WAGetModulePath() + L"system/skins/" : g_skinFolder;
}

void SetSkinFolder(const CString& folder) {
  std::lock_guard lock(g_folderMutex);
  g_skinFolder = WithSeparator(folder);
}

// A null name is looked up as the empty string; an absent attribute gives an empty CString.
CString TAG_INFO::Attr(const wchar_t* name) const {
  auto it = attributes.find(name ? name : L"");
  return it == attributes.end() ? CString() : it->second;
}

// The layout that owns a found tag and the view and item indices into its skin; -1 until a lookup
// fills them.
struct CTessellor::Found {
  const CTessellor* layout = nullptr;
  int view = -1;
  int item = -1;
};

// --- construction ------------------------------------------------------------

CTessellor::CTessellor() : CTessellor(::GetSkinFolder()) {}

// A manager has no skin. Nothing else can see the new Shared yet, so it is filled without locking.
CTessellor::CTessellor(const CString& skinFolder) : shared_(std::make_shared<Shared>()) {
  shared_->folder = WithSeparator(skinFolder);
  shared_->layouts.push_back(this);
}

// The layout starts at the skin's own size until RefreshLayout gives it a parent.
CTessellor::CTessellor(std::shared_ptr<Shared> shared, std::shared_ptr<const SkinFile> skin)
    : shared_(std::move(shared)), skin_(std::move(skin)) {
  parent_ = CRect(0, 0, skin_->width, skin_->height);
  // When no view has state 0, the layout starts in the first view's state; front() needs the skin
  // to have a view.
  if (ViewForState(0) < 0) state_ = skin_->views.front().state;
  std::lock_guard lock(shared_->mutex);
  shared_->layouts.push_back(this);
}

// Only the last layout to go cancels the read-ahead, since any remaining layout may still take its
// pictures.
CTessellor::~CTessellor() {
  bool last = false;
  {
    std::lock_guard lock(shared_->mutex);
    std::erase(shared_->layouts, this);
    last = shared_->layouts.empty();
  }
  // The read-ahead holds the shared part alive; nobody will ask for its pictures now.
  if (last)
    for (const char& owner : shared_->preloadOwners) host_sdk::BackgroundWork::Shared().CancelOwner(&owner, false);
}

// True while any of the four read-ahead owners has work in the pool.
bool CTessellor::PreloadingPictures() const {
  for (const char& owner : shared_->preloadOwners)
    if (host_sdk::BackgroundWork::Shared().Busy(&owner)) return true;
  return false;
}

void CTessellor::PreloadPictures() {
  // The picture formats' plug-ins are loaded here: on the pool they would
  // wait for the loader while the host loads its plug-ins.
  QImageReader::supportedImageFormats();
  // Each job keeps its own copy, so Shared outlives the layouts while jobs run.
  std::shared_ptr<Shared> shared = shared_;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code overloads make a missing or unreadable images folder give an empty list instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(ToPath(shared->folder + L"images/"), error))
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  // A few parts read side by side: the panel is built soon after.
  const std::size_t parts = std::size(shared->preloadOwners);
  // Files are dealt out in turn: with 10 files, part 0 gets 0, 4 and 8, part 1 gets 1, 5 and 9,
  // part 2 gets 2 and 6, part 3 gets 3 and 7.
  for (std::size_t part = 0; part < parts; ++part) {
    std::vector<std::filesystem::path> mine;
    for (std::size_t i = part; i < files.size(); i += parts) mine.push_back(files[i]);
    host_sdk::BackgroundWork::Shared().Submit(&shared->preloadOwners[part], [shared, mine](host_sdk::JobContext& job) {
      for (const std::filesystem::path& path : mine) {
        // Cancellation is checked between files, so a job stops after the picture it is decoding.
        if (job.Cancelled()) return;
        const std::wstring file = path.filename().wstring();
        {
          std::lock_guard lock(shared->mutex);
          // The lock is dropped before the slow decode so that other jobs and CachedImage are not
          // held up.
          if (shared->preloaded.count(file)) continue;
        }
        HBITMAP bitmap = LTLoadDIBFromFile(FromPath(path));
        if (!bitmap) continue;
        std::lock_guard lock(shared->mutex);
        // When an entry for the file appeared during the decode, the first one stays and this
        // bitmap is freed.
        if (!shared->preloaded.emplace(file, bitmap).second) DeleteObject(bitmap);
      }
    });
  }
}

// Only plain file names are accepted, so a skin is always read from this folder; anything else
// throws SkinError.
std::unique_ptr<CTessellor> CTessellor::OpenSkin(const CString& skinFile) {
  const std::wstring name = skinFile.Str();
  if (name.empty() || name.find(L'/') != std::wstring::npos || name.find(L'\\') != std::wstring::npos)
    throw SkinError("skin names are plain file names: \"" + WideToUtf8(name) + "\"");
  std::shared_ptr<const SkinFile> skin;
  {
    std::lock_guard lock(shared_->mutex);
    auto it = shared_->files.find(name);
    if (it != shared_->files.end()) skin = it->second;
  }
  // Two threads may both parse the same name; emplace keeps the first in the cache while each
  // caller's layout keeps the skin it parsed.
  if (!skin) {
    skin = std::make_shared<const SkinFile>(host_sdk::skin::LoadSkin(shared_->folder + skinFile, name));
    std::lock_guard lock(shared_->mutex);
    shared_->files.emplace(name, skin);
  }
  // The new layout shares this manager's Shared and registers itself in its constructor; the
  // caller owns it.
  return std::unique_ptr<CTessellor>(new CTessellor(shared_, skin));
}

// Empty for a manager, which has no skin.
CString CTessellor::GetSkinFile() const { return skin_ ? CString(skin_->name) : CString(); }

CString CTessellor::GetSkinFolder() const { return shared_->folder; }

// Returns the handler it replaced, so a caller can put it back later.
CTessellor::MissingTagHandler CTessellor::SetMissingTagHandler(MissingTagHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  return std::exchange(g_missingTag, std::move(handler));
}

// The handler is copied under the lock and called outside it, so a handler may itself call
// SetMissingTagHandler.
void CTessellor::ReportMissing(const std::wstring& tag) const {
  MissingTagHandler handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = g_missingTag;
  }
  const CString skin = skin_ ? CString(skin_->name) : CString(L"(layout manager)");
  if (handler)
    handler(skin, CString(tag));
  else
    ddumpf(L"skin: %s has no tag \"%s\"", skin, tag);
}

// --- lookups ---------------------------------------------------------------

int CTessellor::ViewForState(int state) const {
  // The index of the first view with this state, or -1 when none has it or there is no skin.
  if (!skin_) return -1;
  for (std::size_t i = 0; i < skin_->views.size(); ++i)
    if (skin_->views[i].state == state) return static_cast<int>(i);
  return -1;
}

// A state_ with no view falls back to view 0.
int CTessellor::CurrentView() const {
  const int view = ViewForState(state_);
  return view < 0 ? 0 : view;
}

// The current view first, then the rest by index: with 3 views and current view 1 the order is 1,
// 0, 2. Needs a skin.
std::vector<int> CTessellor::ViewsCurrentFirst() const {
  std::vector<int> order{CurrentView()};
  for (int v = 0; v < static_cast<int>(skin_->views.size()); ++v)
    if (v != order.front()) order.push_back(v);
  return order;
}

// The first item with the tag, searching the current view before the others, so a same-named item
// in a later view is never found.
bool CTessellor::FindOwn(const std::wstring& tag, Found& found) const {
  if (!skin_ || tag.empty()) return false;
  for (int v : ViewsCurrentFirst()) {
    const View& view = skin_->views[static_cast<std::size_t>(v)];
    for (std::size_t i = 0; i < view.items.size(); ++i) {
      if (view.items[i].name == tag) {
        found = Found{this, v, static_cast<int>(i)};
        return true;
      }
    }
  }
  return false;
}

// The asking layout wins; the other layouts are searched in opening order from a copy of the list,
// taken so that the lock is not held during the search.
bool CTessellor::Find(const std::wstring& tag, Found& found) const {
  if (FindOwn(tag, found)) return true;
  std::vector<const CTessellor*> layouts;
  {
    std::lock_guard lock(shared_->mutex);
    layouts = shared_->layouts;
  }
  for (const CTessellor* layout : layouts)
    if (layout != this && layout->FindOwn(tag, found)) return true;
  return false;
}

// Resolves the view's placement against the parent's size and the scale, then shifts it to the
// parent's origin.
CRect CTessellor::ViewRectIn(int view, const CRect& parent) const {
  CRect r = skin_->views[static_cast<std::size_t>(view)].place.Resolve(parent.Width(), parent.Height(), scaleX_,
                                                                        scaleY_);
  r.OffsetRect(parent.left, parent.top);
  return r;
}

// A choice made with ShowSubview overrides the skin; otherwise the first Subview item with that
// name in any view decides, and an unknown name gives FALSE.
BOOL CTessellor::IsSubviewVisible(LPCWSTR tag) const {
  const std::wstring name = Key(tag);
  if (auto it = subviewShown_.find(name); it != subviewShown_.end()) return it->second ? TRUE : FALSE;
  if (!skin_) return FALSE;
  for (const View& view : skin_->views)
    for (const Item& item : view.items)
      if (item.kind == SkinItemKind::Subview && item.name == name) return item.visible ? TRUE : FALSE;
  return FALSE;
}

// A subview item follows its subview's state; any other item needs its own flag and, when it sits
// in a subview (an index into the same view's items), that subview shown.
bool CTessellor::ItemVisible(int view, int item) const {
  const View& v = skin_->views[static_cast<std::size_t>(view)];
  const Item& it = v.items[static_cast<std::size_t>(item)];
  if (it.kind == SkinItemKind::Subview) return IsSubviewVisible(it.name.c_str()) != FALSE;
  if (!it.visible) return false;
  return it.subview < 0 || IsSubviewVisible(v.items[static_cast<std::size_t>(it.subview)].name.c_str()) != FALSE;
}

// Uses the owning layout's parent rectangle and scale. The rectangle is resolved within the view's
// size without the view's offset, the same coordinates SDPaintView draws in.
TAG_INFO CTessellor::Describe(int view, int item) const {
  const View& v = skin_->views[static_cast<std::size_t>(view)];
  const Item& it = v.items[static_cast<std::size_t>(item)];
  TAG_INFO info;
  info.tag = CString(it.name);
  info.skinFile = CString(skin_->name);
  info.view = CString(v.name);
  if (it.subview >= 0) info.subview = CString(v.items[static_cast<std::size_t>(it.subview)].name);
  info.kind = it.kind;
  info.hasRect = it.hasRect ? TRUE : FALSE;
  if (it.hasRect) {
    const CRect viewRect = ViewRectIn(view, parent_);
    info.rect = it.rect.Resolve(viewRect.Width(), viewRect.Height(), scaleX_, scaleY_);
  }
  for (const std::wstring& image : it.images) info.images.push_back(CString(image));
  info.ctrlId = it.ctrlId;
  info.ctrlType = CString(it.type);
  info.text = CString(it.text);
  info.visible = ItemVisible(view, item) ? TRUE : FALSE;
  for (const auto& [name, value] : it.attributes) info.attributes[name] = CString(value);
  return info;
}

// Unlike QueryTag, a missing tag is not reported.
BOOL CTessellor::HasTag(LPCWSTR tag) const {
  Found found;
  return Find(Key(tag), found) ? TRUE : FALSE;
}

// A null info only tests for the tag; a missing tag is reported.
BOOL CTessellor::QueryTag(LPCWSTR tag, TAG_INFO* info) const {
  Found found;
  if (!Find(Key(tag), found)) {
    ReportMissing(Key(tag));
    return FALSE;
  }
  if (info) *info = found.layout->Describe(found.view, found.item);
  return TRUE;
}

// A tag without a rectangle counts as missing, and the output is zeroed on either failure.
BOOL CTessellor::GetRectTag(LPCWSTR tag, RECT* rect) const {
  Found found;
  if (!Find(Key(tag), found) ||
      !found.layout->skin_->views[static_cast<std::size_t>(found.view)].items[static_cast<std::size_t>(found.item)]
           .hasRect) {
    if (rect) *rect = RECT{};
    ReportMissing(Key(tag));
    return FALSE;
  }
  if (rect) *rect = found.layout->Describe(found.view, found.item).rect;
  return TRUE;
}

// --- pictures --------------------------------------------------------------

HBITMAP CTessellor::CachedImage(const std::wstring& owner, const std::wstring& file, int width, int height) const {
  // The lock is held through the whole load, file read included. GetObjectType catches a cached
  // handle that no longer names a bitmap, which is then loaded again.
  std::lock_guard lock(shared_->mutex);
  const auto key = std::make_tuple(owner, file, width, height);
  auto it = shared_->images.find(key);
  if (it != shared_->images.end() && GetObjectType(it->second) == OBJ_BITMAP) return it->second;
  HBITMAP bitmap = shared_->TakePreloaded(file);
  if (!bitmap) bitmap = LTLoadDIBFromFile(shared_->folder + L"images/" + CString(file));
  if (!bitmap) {
    ddumpf(L"skin: cannot read the picture \"%s\"", file);
    return nullptr;
  }
  // A size of 0 keeps the picture's own size; otherwise a scaled copy replaces the original, which
  // is freed.
  if (width > 0 && height > 0) {
    BITMAP bm;
    GetObject(bitmap, sizeof bm, &bm);
    if (bm.bmWidth != width || bm.bmHeight != height) {
      HBITMAP scaled = CopyBitmap(bitmap, width, height);
      DeleteObject(bitmap);
      bitmap = scaled;
    }
  }
  // A failed scale caches nothing and returns null.
  if (!bitmap) return nullptr;
  shared_->images[key] = bitmap;
  return bitmap;
}

// The first of the item's pictures is used, under owner "skin:item"; skin "a" and item "b" give
// "a:b". The handle stays in the shared cache, which frees it when Shared goes.
BOOL CTessellor::LoadImageTag(LPCWSTR tag, HBITMAP* bitmap) {
  if (bitmap) *bitmap = nullptr;
  Found found;
  if (!Find(Key(tag), found)) {
    ReportMissing(Key(tag));
    return FALSE;
  }
  const SkinFile& skin = *found.layout->skin_;
  const Item& item = skin.views[static_cast<std::size_t>(found.view)].items[static_cast<std::size_t>(found.item)];
  if (item.images.empty()) {
    ReportMissing(Key(tag));
    return FALSE;
  }
  HBITMAP picture = CachedImage(skin.name + L":" + item.name, item.images.front(), 0, 0);
  if (bitmap) *bitmap = picture;
  return picture ? TRUE : FALSE;
}

// Null on any failure.
HBITMAP CTessellor::LoadImageTag(LPCWSTR tag) {
  HBITMAP bitmap = nullptr;
  LoadImageTag(tag, &bitmap);
  return bitmap;
}

// Only a plain name not starting with a dot is accepted; one with no dot gets ".png", so "play"
// loads "play.png". Negative sizes mean the picture's own size.
BOOL CTessellor::LoadImageW(LPCWSTR imageName, HBITMAP* bitmap, int width, int height) {
  if (bitmap) *bitmap = nullptr;
  std::wstring name = Key(imageName);
  if (name.empty() || name.find(L'/') != std::wstring::npos || name.find(L'\\') != std::wstring::npos ||
      name.starts_with(L"."))
    return FALSE;
  if (name.find(L'.') == std::wstring::npos) name += L".png";
  HBITMAP picture = CachedImage(L"", name, std::max(width, 0), std::max(height, 0));
  if (bitmap) *bitmap = picture;
  return picture ? TRUE : FALSE;
}

// --- views and layout ----------------------------------------------------------

BOOL CTessellor::GetViewRect(RECT* rect) const {
  // Uses the parent from the last RefreshLayout, or the skin's own size before any.
  if (!skin_ || !rect) return FALSE;
  *rect = ViewRectIn(CurrentView(), parent_);
  return TRUE;
}

CString CTessellor::GetViewTag() const {
  return skin_ ? CString(skin_->views[static_cast<std::size_t>(CurrentView())].name) : CString();
}

// Same as GetViewRect for a given parent, without storing it.
BOOL CTessellor::CalcViewRect(const RECT& parentRect, RECT* viewRect) const {
  if (!skin_ || !viewRect) return FALSE;
  *viewRect = ViewRectIn(CurrentView(), CRect(parentRect));
  return TRUE;
}

int CTessellor::RefreshLayout(const RECT& parentRect, BOOL placeControls) {
  return RefreshLayout(parentRect, 1.0, 1.0, placeControls);
}

// A scale of zero or less falls back to 1.0. The listener runs only when placeControls is set; -1
// means no skin.
int CTessellor::RefreshLayout(const RECT& parentRect, double scaleX, double scaleY, BOOL placeControls) {
  if (!skin_) return -1;
  parent_ = CRect(parentRect);
  scaleX_ = scaleX > 0 ? scaleX : 1.0;
  scaleY_ = scaleY > 0 ? scaleY : 1.0;
  if (placeControls && listener_) listener_();
  return 0;
}

CRect CTessellor::GetParentRect() const { return parent_; }

// A state without a view is refused and the current state kept.
BOOL CTessellor::SetLayoutState(int state) {
  if (ViewForState(state) < 0) return FALSE;
  state_ = state;
  return TRUE;
}

std::vector<int> CTessellor::GetLayoutStates() const {
  std::vector<int> states;
  if (skin_)
    for (const View& view : skin_->views) states.push_back(view.state);
  return states;
}

// Only names of Subview items, in any view, are accepted; the stored choice overrides the skin's
// default in IsSubviewVisible, and the listener is told.
BOOL CTessellor::ShowSubview(LPCWSTR tag, BOOL show) {
  const std::wstring name = Key(tag);
  bool exists = false;
  if (skin_)
    for (const View& view : skin_->views)
      for (const Item& item : view.items) exists = exists || (item.kind == SkinItemKind::Subview && item.name == name);
  if (!exists) {
    ReportMissing(name);
    return FALSE;
  }
  subviewShown_[name] = show != FALSE;
  if (listener_) listener_();
  return TRUE;
}

// Returns -1 for a state with no view and -2 for no DC. The view is drawn from (0, 0) at its size,
// not at its offset; SaveDC and RestoreDC undo the clip afterwards.
int CTessellor::SDPaintView(CDC* dc, const RECT& parentRect, int state, SIZE* painted) {
  const int v = ViewForState(state);
  if (v < 0) return -1;
  if (!dc) return -2;
  const View& view = skin_->views[static_cast<std::size_t>(v)];
  const CRect viewRect = ViewRectIn(v, CRect(parentRect));
  const int width = viewRect.Width();
  const int height = viewRect.Height();
  const int level = dc->SaveDC();
  dc->IntersectClipRect(0, 0, width, height);
  if (view.hasColor) dc->FillSolidRect(0, 0, width, height, view.color);

  // Draws a picture into a rectangle the way a paint rule says.
  auto draw = [&](const std::wstring& owner, const std::wstring& file, const std::wstring& rule, const CRect& r) {
    HBITMAP picture = CachedImage(owner, file, 0, 0);
    if (!picture) return;
    BITMAP bm;
    GetObject(picture, sizeof bm, &bm);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(static_cast<HGDIOBJ>(picture));
    if (rule == L"stretch") {
      // The previous stretch mode is put back afterwards.
      const int mode = dc->SetStretchBltMode(HALFTONE);
      dc->StretchBlt(r.left, r.top, r.Width(), r.Height(), &memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      dc->SetStretchBltMode(mode);
    } else if (rule == L"draw") {
      dc->BitBlt(r.left, r.top, std::min<int>(bm.bmWidth, r.Width()), std::min<int>(bm.bmHeight, r.Height()), &memory,
                 0, 0, SRCCOPY);
    } else if (rule == L"keyed") {
      dc->TransparentBlt(r.left, r.top, bm.bmWidth, bm.bmHeight, &memory, 0, 0, bm.bmWidth, bm.bmHeight,
                         RGB(255, 0, 255));
    } else if (rule.starts_with(L"nine:")) {
      StretchImage(dc->GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), picture, _wtoi(rule.c_str() + 5));
    } else {  // tile
      CBrush brush;
      CBitmap tile;
      // Detach before the CBitmap is destroyed so that it does not free the cached picture.
      tile.Attach(picture);
      brush.CreatePatternBrush(&tile);
      tile.Detach();
      // The brush origin is in device units, so the viewport origin is added to start the tile at
      // the rectangle's corner.
      const CPoint origin = dc->SetBrushOrg(dc->GetViewportOrg().x + r.left, dc->GetViewportOrg().y + r.top);
      dc->FillRect(&r, &brush);
      dc->SetBrushOrg(origin.x, origin.y);
    }
  };

  if (!view.image.empty())
    draw(skin_->name + L":" + view.name, view.image, view.paint, CRect(0, 0, width, height));
  for (std::size_t i = 0; i < view.items.size(); ++i) {
    const Item& item = view.items[i];
    // Subviews, items without a rectangle and hidden items are not drawn.
    if (item.kind == SkinItemKind::Subview || !item.hasRect || !ItemVisible(v, static_cast<int>(i))) continue;
    const CRect r = item.rect.Resolve(width, height, scaleX_, scaleY_);
    if (item.hasFill) dc->FillSolidRect(&r, item.fill);
    // Fill, then picture, then frame; an item with a paint rule needs at least one picture.
    if (!item.paint.empty()) draw(skin_->name + L":" + item.name, item.images.front(), item.paint, r);
    if (item.hasFrame) {
      CBrush frame(item.frame);
      dc->FrameRect(&r, &frame);
    }
  }
  dc->RestoreDC(level);
  if (painted) *painted = CSize(width, height);
  return 0;
}

// Paints the stored parent and state.
int CTessellor::PaintView(CDC* dc, SIZE* painted) { return SDPaintView(dc, parent_, state_, painted); }

// --- controls --------------------------------------------------------------

std::vector<TAG_INFO> CTessellor::GetControls() const {
  // Controls of the current view only.
  std::vector<TAG_INFO> controls;
  if (!skin_) return controls;
  const int v = CurrentView();
  const View& view = skin_->views[static_cast<std::size_t>(v)];
  for (std::size_t i = 0; i < view.items.size(); ++i)
    if (view.items[i].kind == SkinItemKind::Control) controls.push_back(Describe(v, static_cast<int>(i)));
  return controls;
}

// Searches this layout alone, current view first; the first control with the id wins.
BOOL CTessellor::QueryControl(UINT id, TAG_INFO* info) const {
  if (!skin_) return FALSE;
  for (int v : ViewsCurrentFirst()) {
    const View& view = skin_->views[static_cast<std::size_t>(v)];
    for (std::size_t i = 0; i < view.items.size(); ++i) {
      if (view.items[i].kind == SkinItemKind::Control && view.items[i].ctrlId == id) {
        if (info) *info = Describe(v, static_cast<int>(i));
        return TRUE;
      }
    }
  }
  return FALSE;
}

// Each name once, in first-seen order across this layout's views; empty names are left out.
std::vector<CString> CTessellor::GetTagNames() const {
  std::vector<CString> names;
  std::set<std::wstring> seen;
  if (skin_)
    for (const View& view : skin_->views)
      for (const Item& item : view.items)
        if (!item.name.empty() && seen.insert(item.name).second) names.push_back(CString(item.name));
  return names;
}

// Goes through the layout manager of the settings; FALSE when there are no settings or no manager.
BOOL LoadImageTag(LPCWSTR tag, HBITMAP* bitmap) {
  if (bitmap) *bitmap = nullptr;
  IBasicSetting* settings = GetIBasicSetting();
  CTessellor* layout = settings ? settings->GetLayoutManager() : nullptr;
  return layout ? layout->LoadImageTag(tag, bitmap) : FALSE;
}
