/*
 * Checks two pure helpers of the media cell without an engine or a room. LayOutMediaCell places
 * the poster picture, its marks and the frame inside a poster rectangle. SceneMarkOf chooses which
 * scene mark an entity shows.
 */
#include "rooms/media/media_item_draw.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MediaItemDraw, MarksSitInTheCornersTheirKindCallsFor) {
  const RECT poster{10, 5, 170, 95};  // 160 x 90
  // Worked numbers: a 120x90 picture centred in the 160x90 rectangle starts at x = 10 + (160 -
  // 120) / 2 = 30.
  const MediaMarkSizes sizes{SIZE{16, 12}, SIZE{14, 10}, SIZE{20, 8}};
  // A 4:3 picture of 120 x 90 centred: x = 30, y = 5.
  struct Case {
    const char* name;
    int kind;
    RECT poster, scene, shadow, inUse, frame;
  };
  // Scene marks sit at the picture's bottom right, for example 150 - 16 = 134. Shadow marks sit at
  // the rectangle's bottom left, whatever the picture. The in-use mark ends 20 short of the
  // picture's right edge for video but at the edge for a photo. The frame is the picture grown by
  // 4 on each side, giving 26 to 154. Audio ignores the picture size.
  const Case cases[] = {
      {"4:3 video", 1, {30, 5, 150, 95}, {134, 83, 150, 95}, {10, 83, 26, 95}, {116, 5, 130, 15}, {26, 1, 154, 99}},
      {"4:3 photo", 2, {30, 5, 150, 95}, {134, 83, 150, 95}, {10, 83, 26, 95}, {136, 5, 150, 15}, {26, 1, 154, 99}},
      {"audio fills the rectangle", 3, {10, 5, 170, 95}, {154, 83, 170, 95}, {10, 83, 26, 95}, {156, 5, 170, 15},
       {6, 1, 174, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MediaCellLayout cell = LayOutMediaCell(c.kind, poster, 120, 90, sizes);
    EXPECT_TRUE(Same(cell.poster, c.poster));
    EXPECT_TRUE(Same(cell.sceneMark, c.scene));
    EXPECT_TRUE(Same(cell.shadowMark, c.shadow));
    EXPECT_TRUE(Same(cell.inUseMark, c.inUse));
    EXPECT_TRUE(Same(cell.frame, c.frame));
    EXPECT_EQ(cell.stereoMark.left, cell.poster.left);
    EXPECT_EQ(cell.stereoMark.right - cell.stereoMark.left, 20);
  }
}

TEST(MediaItemDraw, SceneMarkFollowsTheVideosScenes) {
  // child counts as a scene (state 2) and is also withScene's only scene.
  VIDEOENTITY plain, pending, withScene, child;
  for (VIDEOENTITY* v : {&plain, &pending, &withScene, &child}) v->m_nMediaKind = 1;
  pending.m_bCustomScenesPending = 1;
  child.m_nSceneState = 2;
  withScene.m_arrScenes.push_back(&child);
  IMAGEENTITY photo;
  photo.m_nMediaKind = 2;
  struct Case {
    const char* name;
    const MEDIAENTITY* entity;
    bool hot;
    SceneMark expected;
  };
  // A video with marks pending shows the closed mark when the cursor is away. A video with scenes
  // under the cursor shows the open mark. A scene shows the scene mark, and a photo shows none.
  const Case cases[] = {
      {"video without scenes", &plain, true, SceneMark::kNone},
      {"marks pending, cursor away", &pending, false, SceneMark::kClosed},
      {"scenes, cursor over the mark", &withScene, true, SceneMark::kOpen},
      {"a scene itself", &child, false, SceneMark::kScene},
      {"a photo", &photo, true, SceneMark::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SceneMarkOf(*c.entity, c.hot), c.expected);
  }
  // Emptied so that withScene no longer points at child when the stack objects are destroyed,
  // child first.
  withScene.m_arrScenes.clear();
}

}  // namespace
