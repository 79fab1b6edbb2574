/*
 * Computes where a media item's poster, marks and frame sit in its icon-view cell, and paints the
 * room's items from that layout. LayOutMediaCell and SceneMarkOf are pure helpers. GetItemBitmap
 * picks by view mode between DrawItem, which makes a captioned poster for the icon view, and
 * DrawReportIcon, which makes a small type icon for the report view. GetSubIconRect runs the same
 * layout, so the scene mark the list hit-tests is the one that was painted. Each draw builds a new
 * 32-bit DIB section and returns it, and the room's cached skin bitmaps are only painted from.
 */
#include "rooms/media/media_item_draw.h"

#include <algorithm>

#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/settings.h"
#include "rooms/media/media_room.h"

namespace {

// Turns an origin and a size into a RECT; At(10, 20, 30, 40) gives {10, 20, 40, 60}.
RECT At(LONG x, LONG y, LONG w, LONG h) { return RECT{x, y, x + w, y + h}; }

}  // namespace

MediaCellLayout LayOutMediaCell(int mediaKind, const RECT& poster, int fitWidth, int fitHeight,
                                const MediaMarkSizes& sizes) {
  const LONG L = poster.left;
  const LONG T = poster.top;
  const LONG R = poster.right;
  const LONG B = poster.bottom;
  // Centres the fitted picture; a rectangle 200 wide at left 0 with a fit width of 150 gives x = 0
  // + (200 - 150) / 2 = 25.
  LONG x = L + (R - L - fitWidth) / 2;
  LONG y = T + (B - T - fitHeight) / 2;
  LONG w = fitWidth;
  LONG h = fitHeight;
  // Audio ignores the fit and fills the whole poster rectangle, so its marks land on the
  // rectangle's corners.
  if (mediaKind == 3) {
    x = L;
    y = T;
    w = R - L;
    h = B - T;
  }
  MediaCellLayout out;
  out.poster = At(x, y, w, h);
  out.stereoMark = At(x, y, sizes.stereo.cx, sizes.stereo.cy);
  out.sceneMark = At(x + w - sizes.scene.cx, y + h - sizes.scene.cy, sizes.scene.cx, sizes.scene.cy);
  // The shadow mark sits at the rectangle's left edge, not the picture's, level with the picture's
  // bottom.
  out.shadowMark = At(L, y + h - sizes.scene.cy, sizes.scene.cx, sizes.scene.cy);
  // The in-use corner depends on the kind: kind 1 takes the rectangle's left plus the picture
  // width, kind 2 the picture's top-right, and any other kind the rectangle's top-right.
  switch (mediaKind) {
    case 1: out.inUseMark = At(L + w - sizes.inUse.cx, y, sizes.inUse.cx, sizes.inUse.cy); break;
    case 2: out.inUseMark = At(x + w - sizes.inUse.cx, y, sizes.inUse.cx, sizes.inUse.cy); break;
    default: out.inUseMark = At(R - sizes.inUse.cx, T, sizes.inUse.cx, sizes.inUse.cy); break;
  }
  // The frame grows the picture by 4 pixels on each side; a 100 x 80 picture at (25, 10) gets a
  // 108 x 88 frame at (21, 6).
  out.frame = At(x - 4, y - 4, w + 8, h + 8);
  return out;
}

SceneMark SceneMarkOf(const MEDIAENTITY& entity, bool hotSubItem) {
  const auto* video = dynamic_cast<const VIDEOENTITY*>(&entity);
  // Only kind-1 video entities carry a scene mark.
  if (!video || entity.m_nMediaKind != 1) return SceneMark::kNone;
  // State 2 is a scene entity itself. State 1 is a video whose scenes, loaded or still pending as
  // custom marks, can be opened; it shows open while its sub-item is hot and closed otherwise.
  if (video->m_nSceneState == 2) return SceneMark::kScene;
  if (video->m_nSceneState == 1 && (!video->m_arrScenes.empty() || video->m_bCustomScenesPending)) {
    return hotSubItem ? SceneMark::kOpen : SceneMark::kClosed;
  }
  return SceneMark::kNone;
}

// ---------------------------------------------------------------------------
// The room's pictures of its items

namespace {

constexpr int kCaptionHeight = 19;     // the name under the poster
constexpr int kShineEdge = 6;          // the frame image's nine-part edges
constexpr COLORREF kMarkKey = RGB(0xFF, 0x00, 0xFF);
constexpr COLORREF kSceneDetailFill = 0x0085EBFF;

// Skin marks are drawn with magenta as the transparent colour.
void PaintMark(HDC dc, HBITMAP mark, const RECT& at) {
  // Missing skin images and empty or inverted targets are skipped, so a mark size of zero draws
  // nothing.
  if (!mark || at.right <= at.left || at.bottom <= at.top) return;
  BitBltTransparentHBitmap(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, mark, kMarkKey);
}

}  // namespace

// A selected item that is not the up item is framed, the up item is framed only while hot, and any
// hot item is framed.
bool MediaCellShowsFrame(bool selected, bool hot, bool upOneLevel) { return (selected && !upOneLevel) || hot; }

HBITMAP CMediaRoom::GetItemBitmap(int index) {
  // Out-of-range indices and entities that are not media entities give no bitmap.
  if (index < 0 || index >= static_cast<int>(m_arrListEntity.size())) return nullptr;
  ENTITY* entity = m_arrListEntity[static_cast<std::size_t>(index)];
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return nullptr;
  // Visible items get their posters first.
  PrioritizeThumbnail(entity);
  // View mode 0 is drawn as the icon-view cell and mode 1 as the report icon; any other mode gets
  // no bitmap.
  switch (GetViewMode()) {
    case 0: return DrawItem(index, nullptr);
    case 1: return DrawReportIcon(index, *media);
    default: return nullptr;
  }
}

HBITMAP CMediaRoom::DrawReportIcon(int index, const MEDIAENTITY& media) {
  HBITMAP icon = nullptr;
  if (IsUpOneLevel(&media)) {
    // Going up is an action, not a choice the selection may keep.
    if (m_pList) m_pList->SetItemState(index, 0, LVIS_SELECTED);
    icon = m_hReportFolderUpIcon;
  } else {
    switch (media.m_nMediaKind) {
      case 1: icon = m_hReportVideoIcon; break;
      case 2: icon = m_hReportPhotoIcon; break;
      case 3: icon = m_hReportMusicIcon; break;
      default: break;
    }
  }
  // Sizes are clamped to at least 1 so that missing small-icon metrics still give a valid DIB.
  const int width = std::max(m_nSmallIconWidth, 1);
  const int height = std::max(m_nSmallIconHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  CDC dc;
  // When the memory DC cannot be made, the blank bitmap is still returned as long as it was
  // created.
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  PaintMark(dc, icon, RECT{0, 0, width, height});
  // A video with closed scenes gets the detail sub-icon rectangle filled. Passing false for
  // hotSubItem keeps kOpen from ever being chosen here.
  if (SceneMarkOf(media, false) == SceneMark::kClosed) dc.FillSolidRect(&m_rcSubIconDetail, kSceneDetailFill);
  dc.SelectObject(old);
  return bitmap;
}

HBITMAP CMediaRoom::DrawItem(int index, POINT* dragOffset) {
  ENTITY* entity = nullptr;
  // GetEntity with TRUE resolves the list index; with no entity nothing is drawn.
  if (!GetEntity(index, &entity, TRUE) || !entity) return nullptr;
  // For a drag, the hotspot is the centre of the item's icon rectangle, or of the room's icon size
  // when the list cannot give that rectangle.
  if (dragOffset) {
    CRect icon;
    if (m_pList && m_pList->GetItemRect(index, &icon, LVIR_ICON)) {
      dragOffset->x = icon.Width() / 2;
      dragOffset->y = icon.Height() / 2;
    } else {
      dragOffset->x = m_nIconWidth / 2;
      dragOffset->y = m_nIconHeight / 2;
    }
  }
  const bool selected = (m_pList->GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const int width = std::max(m_nIconWidth, 1);
  // The bitmap is taller than the icon by the caption height so that the name fits under the
  // poster.
  const int height = std::max(m_nIconHeight + kCaptionHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  CDC dc;
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  // COLORONCOLOR governs the strip and poster stretches and is restored before returning.
  const int oldMode = dc.SetStretchBltMode(COLORONCOLOR);
  if (m_hStripBase) StretchBltHBitmap(dc, 0, 0, width, height, m_hStripBase, SRCCOPY);

  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  const int kind = media ? media->m_nMediaKind : 0;
  int fitWidth = m_rcPoster.Width();
  int fitHeight = m_rcPoster.Height();
  // Non-audio items take their fit size from their poster; audio keeps the full rectangle, since
  // LayOutMediaCell ignores the fit for it anyway.
  if (kind != 3) GetPosterFitSize(&fitWidth, &fitHeight, entity);
  MediaMarkSizes sizes;
  sizes.scene = SIZE{m_rcSubIconLarge.Width(), m_rcSubIconLarge.Height()};
  sizes.inUse = SIZE{m_rcInUseIcon.Width(), m_rcInUseIcon.Height()};
  sizes.stereo = SIZE{m_rc3DSubIcon.Width(), m_rc3DSubIcon.Height()};
  const MediaCellLayout cell = LayOutMediaCell(kind, m_rcPoster, fitWidth, fitHeight, sizes);
  const CRect picture(cell.poster);

  // The shadow is painted before the poster so that the picture covers its inner part.
  DrawThumbnailShadow(dc, picture.left, picture.top, picture.Width(), picture.Height());
  if (kind == 3) {
    if (m_hAudioThumb)
      StretchBltHBitmap(dc, picture.left, picture.top, picture.Width(), picture.Height(), m_hAudioThumb, SRCCOPY);
  } else if (m_pImageMgr && m_pImageMgr->HasImage(entity->m_ImageInfo)) {
    m_pImageMgr->Paint(&dc, picture.left, picture.top, picture.Width(), picture.Height(), entity->m_ImageInfo);
  } else if (m_hMediaIcon) {
    // Until the worker has made its poster the item shows the placeholder.
    StretchBltHBitmap(dc, picture.left, picture.top, picture.Width(), picture.Height(), m_hMediaIcon, SRCCOPY);
  }
  // Stereo mode 1 counts as flat, so any other value draws the 3D mark, except on audio.
  if (media && kind != 3 && media->m_nStereoMode != 1) PaintMark(dc, m_h3DIcon, cell.stereoMark);

  if (media) {
    // The scene mark is drawn open only while the list's hot sub-item is this item.
    switch (SceneMarkOf(*media, m_pList->GetHotSubItem() == index)) {
      case SceneMark::kOpen: PaintMark(dc, m_hSceneOpenIcon, cell.sceneMark); break;
      case SceneMark::kClosed: PaintMark(dc, m_hSceneCloseIcon, cell.sceneMark); break;
      case SceneMark::kScene: PaintMark(dc, m_hSceneNormalIcon, cell.sceneMark); break;
      case SceneMark::kNone: break;
    }
    const CDefaultSetting* setting = GetDefaultSetting();
    // Shadow marks appear only on kind-1 videos and only when the default setting asks for the
    // shadow indication; state 1 draws the converting mark and state 2 the ready mark.
    if (auto* video = dynamic_cast<VIDEOENTITY*>(media); video && kind == 1 && setting && setting->ShowShadowIndication()) {
      if (video->m_nShadowState == 1) PaintMark(dc, m_hShadowConvertingIcon, cell.shadowMark);
      if (video->m_nShadowState == 2) PaintMark(dc, m_hShadowReadyIcon, cell.shadowMark);
    }
    // Any positive in-use count draws the checked mark.
    if (media->m_nInUse > 0) PaintMark(dc, m_hInUseIcon, cell.inUseMark);
  }

  // The shine frame is stretched as a nine-part image, so its 6-pixel edges keep their size at any
  // cell size.
  if (m_hStripShine && MediaCellShowsFrame(selected, m_pList->GetHotItem() == index, IsUpOneLevel(entity))) {
    const CRect frame(cell.frame);
    StretchImage(dc, frame.left, frame.top, frame.Width(), frame.Height(), m_hStripShine, kShineEdge);
  }

  CRect label;
  GetItemLabelRect(&label);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  HGDIOBJ oldFont = nullptr;
  // The standard font is selected only when the basic setting is available, and it is put back
  // before the DC is released.
  if (IBasicSetting* basic = GetIBasicSetting())
    oldFont = dc.SelectObject(static_cast<HGDIOBJ>(basic->GetStandardFont()));
  // The name is centred in white, shows & literally, and ends in an ellipsis when it is too wide.
  dc.DrawText(CString(entity->m_szName), &label, DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (oldFont) dc.SelectObject(oldFont);
  dc.SetStretchBltMode(oldMode);
  dc.SelectObject(old);
  return bitmap;
}

// Gives the scene sub-icon rectangle of a kind-1 video from the same layout DrawItem uses, so list
// clicks match the painted mark; FALSE for other items and for bad indices.
BOOL CMediaRoom::GetSubIconRect(int index, RECT* out) {
  if (!out || index < 0 || index >= static_cast<int>(m_arrListEntity.size())) return FALSE;
  auto* video = dynamic_cast<VIDEOENTITY*>(m_arrListEntity[static_cast<std::size_t>(index)]);
  if (!video || video->m_nMediaKind != 1) return FALSE;
  int width = 0;
  int height = 0;
  // Only the scene size is filled in, because only sceneMark is read from the layout.
  GetPosterFitSize(&width, &height, video);
  MediaMarkSizes sizes;
  sizes.scene = SIZE{m_rcSubIconLarge.Width(), m_rcSubIconLarge.Height()};
  *out = LayOutMediaCell(1, m_rcPoster, width, height, sizes).sceneMark;
  return TRUE;
}

// Static hook for the list: a window that is not a CMediaRoom gives FALSE.
BOOL CMediaRoom::GetSubIconRectCallback(int index, RECT* out, CWnd* window) {
  auto* room = dynamic_cast<CMediaRoom*>(window);
  return room ? room->GetSubIconRect(index, out) : FALSE;
}
