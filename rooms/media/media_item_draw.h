#pragma once
// Where the parts of a media item's icon-view cell go: the poster centred in
// the poster rectangle, its marks in the corners, the frame around it. The
// room paints its cached skin images at these places.

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"

struct MediaCellLayout {
  RECT poster{};      // the picture (the whole poster rectangle for audio)
  RECT stereoMark{};  // top-left corner of the picture
  RECT sceneMark{};   // bottom-right corner of the picture
  RECT shadowMark{};  // left edge of the poster rectangle, bottom of the picture
  RECT inUseMark{};   // top-right: of the poster (video), the picture (photo), the rectangle (audio)
  RECT frame{};       // 4 pixels around the picture
};

struct MediaMarkSizes {
  SIZE scene{};   // sub-icon (scene and shadow marks)
  SIZE inUse{};
  SIZE stereo{};
};

// fitWidth x fitHeight: the picture fitted into the poster rectangle.
MediaCellLayout LayOutMediaCell(int mediaKind, const RECT& poster, int fitWidth, int fitHeight,
                                const MediaMarkSizes& sizes);

enum class SceneMark { kNone, kOpen, kClosed, kScene };
// The scene mark of a video: open while the cursor is over it, closed when
// the video has scenes (or marks pending), the scene mark on a scene itself.
SceneMark SceneMarkOf(const MEDIAENTITY& entity, bool hotSubItem);

// A selected or hot item is framed; the up-one-level item only while hot, as
// selecting it means nothing.
bool MediaCellShowsFrame(bool selected, bool hot, bool upOneLevel);
