#pragma once
// What the media room offers for its selection: the entries of its context
// menu and whether Shift+Delete also deletes files.

#include <vector>

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"

class CGMenu;

// The selection as the context menu sees it (the up-one-level item is never part of it).
struct MediaMenuSelection {
  int count = 0;
  bool video = false;
  bool photo = false;
  bool audio = false;
  bool sameKind = true;        // one kind, no audio, stereo modes of one group
  bool stereoLayout = false;   // an item laid out side by side or one above the other
  bool audioTrack = false;     // the first item is a video with a sound track
  bool firstIsVideo = false;
  bool firstHasScenes = false;  // a video with scenes or custom scenes pending
  bool firstIsMultiSegmentDvdVr = false;  // told by the media engine; the caller fills it
};
MediaMenuSelection SummarizeMediaSelection(const std::vector<const MEDIAENTITY*>& selected);

// Removes and grays the popup's entries for the selection.
void ApplyMediaMenuRules(CGMenu& popup, const MediaMenuSelection& selection, bool sceneView, bool fileDeletion);

// Whether a Delete also deletes the files: Shift held and the host allows it,
// and for every selected item: not a DVD file (".VOB", ".VRO") and not a file
// that an item outside the selection uses too.
bool MediaDeleteRemovesFiles(bool shiftHeld, bool fileDeletionSetting, const std::vector<const MEDIAENTITY*>& selected,
                             const std::vector<const MEDIAENTITY*>& all);
