#include "rooms/media/media_item_draw.h"

namespace {

RECT At(LONG x, LONG y, LONG w, LONG h) { return RECT{x, y, x + w, y + h}; }

}  // namespace

MediaCellLayout LayOutMediaCell(int mediaKind, const RECT& poster, int fitWidth, int fitHeight,
                                const MediaMarkSizes& sizes) {
  const LONG L = poster.left;
  const LONG T = poster.top;
  const LONG R = poster.right;
  const LONG B = poster.bottom;
  LONG x = L + (R - L - fitWidth) / 2;
  LONG y = T + (B - T - fitHeight) / 2;
  LONG w = fitWidth;
  LONG h = fitHeight;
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
  out.shadowMark = At(L, y + h - sizes.scene.cy, sizes.scene.cx, sizes.scene.cy);
  switch (mediaKind) {
    case 1: out.inUseMark = At(L + w - sizes.inUse.cx, y, sizes.inUse.cx, sizes.inUse.cy); break;
    case 2: out.inUseMark = At(x + w - sizes.inUse.cx, y, sizes.inUse.cx, sizes.inUse.cy); break;
    default: out.inUseMark = At(R - sizes.inUse.cx, T, sizes.inUse.cx, sizes.inUse.cy); break;
  }
  out.frame = At(x - 4, y - 4, w + 8, h + 8);
  return out;
}

SceneMark SceneMarkOf(const MEDIAENTITY& entity, bool hotSubItem) {
  const auto* video = dynamic_cast<const VIDEOENTITY*>(&entity);
  if (!video || entity.m_nMediaKind != 1) return SceneMark::kNone;
  if (video->m_nSceneState == 2) return SceneMark::kScene;
  if (video->m_nSceneState == 1 && (!video->m_arrScenes.empty() || video->m_bCustomScenesPending)) {
    return hotSubItem ? SceneMark::kOpen : SceneMark::kClosed;
  }
  return SceneMark::kNone;
}
