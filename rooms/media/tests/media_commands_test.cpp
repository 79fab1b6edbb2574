/*
 * Tests the media room's context-menu rules and its file-deletion rule, each against a table of
 * cases. Item builds an entity of kind 1 (a video), kind 2 (an image) or any other kind (audio),
 * with the given name, stereo mode and audio subtype. Describe flattens a popup into one string,
 * so a whole menu state is compared in a single EXPECT_EQ. Each menu case loads a fresh popup,
 * summarizes the selection, applies the rules and compares the result. Each delete case calls
 * MediaDeleteRemovesFiles with the selection and the full list.
 */
#include "rooms/media/media_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace {

std::unique_ptr<MEDIAENTITY> Item(int kind, const wchar_t* file, int stereo = 1, int audioSubtype = 0,
                                  bool scenes = false) {
  std::unique_ptr<MEDIAENTITY> e;
  if (kind == 1) {
    auto video = std::make_unique<VIDEOENTITY>();
    // Only a video entity carries the scenes flag; for any other kind the argument is ignored.
    video->m_bCustomScenesPending = scenes;
    e = std::move(video);
  } else if (kind == 2) {
    e = std::make_unique<IMAGEENTITY>();
  } else {
    e = std::make_unique<AUDIOENTITY>();
  }
  e->m_nRoomKind = ROOM_KIND_MEDIA;
  e->m_nMediaKind = kind;
  e->m_strFileName = file;
  e->m_nStereoMode = stereo;
  e->m_nAudioSubtype = audioSubtype;
  return e;
}

// The popup as "id" per entry, "g" after a grayed one, "-" for a separator.
std::string Describe(const CGMenu& menu) {
  std::string text;
  for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
    const UINT id = menu.GetMenuItemID(pos);
    if (!text.empty()) text += ' ';
    // Separators report id 0 and are written as "-".
    if (id == 0) {
      text += '-';
      continue;
    }
    text += std::to_string(id);
    // The state is read by command id, not by position.
    if (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) text += 'g';
  }
  return text;
}

TEST(MediaContextMenu, OffersTheEntriesThatFitTheSelection) {
  const auto photoA = Item(2, L"/m/a.jpg");
  const auto photoB = Item(2, L"/m/b.jpg");
  const auto video2d = Item(1, L"/m/plain.mp4");
  const auto stereoVideo = Item(1, L"/m/sbs.mp4", 2, 3, true);
  const auto vro = Item(1, L"/m/VR_MOVIE.VRO");
  const auto songA = Item(3, L"/m/a.mp3");
  const auto songB = Item(3, L"/m/b.mp3");
  const auto otherGroup = Item(1, L"/m/x.mp4", 7);
  const auto lastGroup = Item(1, L"/m/y.mp4", 8);
  const auto noGroup = Item(1, L"/m/z.mp4", 10);
  struct Case {
    const char* name;
    std::vector<const MEDIAENTITY*> selected;
    bool sceneView;
    bool fileDeletion;
    bool multiSegment;
    const char* expected;
  };
  // The cases differ in single entries. The audio-only case starts with 2617 2619 where the others
  // have 1829g, and only the two-photos case has 5492 5493. Modes 2 with 7, and 8 with 10, produce
  // the same string as a photo plus a video.
  const Case cases[] = {
      {"two photos", {photoA.get(), photoB.get()}, false, true, false,
       "1829g - 1830g - 1834g 1835g - 5492 5493 17053 5563g - 1833g 2674 1832 - 11590g 1836g"},
      {"one video and two audio files", {video2d.get(), songA.get(), songB.get()}, false, false, false,
       "1830g - 1834g 1835g - 17053g 5563g - 1833g 2674 1832g - 11590g 1836g"},
      {"one stereo video with sound and scenes", {stereoVideo.get()}, false, true, false,
       "1829g - 1830 17301 - 1834 1835 - 17053 4998 5563 - 1833 2674 1832 - 11590 1836 16852"},
      {"one silent video in the scene view", {video2d.get()}, true, true, false,
       "1829g - 1830 17301g - 1834g 1835g - 17053 5563 - 1833 2674 1832g - 11590g 1836g"},
      {"one DVD-VR file of three segments", {vro.get()}, false, true, true,
       "1829g - 1830 17301g - 1834 1835g - 17053 5563 - 1833 2674 1832g - 11590 1836 16852g"},
      {"one audio file", {songA.get()}, false, true, false,
       "2617 2619 - 1830 - 1834g 1835g - 17053g 5563 - 1833 2674 1832 - 11590 1836 16852"},
      {"a photo and a video keep no rotation", {photoA.get(), video2d.get()}, false, true, false,
       "1829g - 1830g - 1834g 1835g - 17053g 5563g - 1833g 2674 1832 - 11590g 1836g"},
      {"stereo groups differ", {stereoVideo.get(), otherGroup.get()}, false, true, false,
       "1829g - 1830g - 1834g 1835g - 17053g 5563g - 1833g 2674 1832 - 11590g 1836g"},
      {"a mode past the last group", {lastGroup.get(), noGroup.get()}, false, true, false,
       "1829g - 1830g - 1834g 1835g - 17053g 5563g - 1833g 2674 1832 - 11590g 1836g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh popup for each case, since ApplyMediaMenuRules changes the state of the loaded menu.
    CGMenu popup;
    ASSERT_TRUE(popup.LoadSubMenu(IDR_MENU_MEDIA_ROOM, 0));
    MediaMenuSelection selection = SummarizeMediaSelection(c.selected);
    // Set after the summary, so each case chooses this flag directly; only the VRO case sets it.
    selection.firstIsMultiSegmentDvdVr = c.multiSegment;
    ApplyMediaMenuRules(popup, selection, c.sceneView, c.fileDeletion);
    EXPECT_EQ(Describe(popup), c.expected);
  }
}

TEST(MediaDelete, FilesGoOnlyWhenEverySelectedFileMayGo) {
  const auto clip = Item(1, L"/m/clip.mp4");
  const auto vob = Item(1, L"/m/VTS_01_1.Vob");
  // The segment and the stream programs are named with EncryptMediaName and an index, the same
  // form the room imports them by.
  const auto vro = Item(1, EncryptMediaName(L"/m/VR_MOVIE.VRO", 1).GetString());
  const auto program0 = Item(1, EncryptMediaName(L"/m/tv.ts", 0).GetString());
  const auto program1 = Item(1, EncryptMediaName(L"/m/tv.ts", 1).GetString());
  const auto photo = Item(2, L"/m/clip.mp4.jpg");
  // The whole list lets the rule see that program 1 of tv.ts remains when only program 0 is
  // selected. The photo is in the list but never selected.
  const std::vector<const MEDIAENTITY*> all = {clip.get(), vob.get(), vro.get(), program0.get(), program1.get(),
                                               photo.get()};
  struct Case {
    const char* name;
    bool shift;
    bool setting;
    std::vector<const MEDIAENTITY*> selected;
    bool expected;
  };
  // Only two cases expect true: Shift is held, the setting is on, and every selected file may go.
  // An empty selection gives false.
  const Case cases[] = {
      {"Shift+Delete of a plain file", true, true, {clip.get()}, true},
      {"Delete without Shift", false, true, {clip.get()}, false},
      {"host does not allow deleting files", true, false, {clip.get()}, false},
      {"a .VOB in any case", true, true, {vob.get()}, false},
      {"a .VRO segment second in the selection", true, true, {clip.get(), vro.get()}, false},
      {"one program of a stream whose other program stays", true, true, {program0.get()}, false},
      {"both programs of the stream", true, true, {program0.get(), program1.get()}, true},
      {"nothing selected", true, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MediaDeleteRemovesFiles(c.shift, c.setting, c.selected, all), c.expected);
  }
}

}  // namespace
