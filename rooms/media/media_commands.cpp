/*
 * Builds the media room's context menu from its selection and decides whether a Delete also
 * removes files. SummarizeMediaSelection folds the selected entities into a MediaMenuSelection.
 * ApplyMediaMenuRules then removes or grays entries of the popup by command id, and some later
 * rules override earlier ones. MediaDeleteRemovesFiles checks each selected file against the names
 * that unselected items still use.
 */
#include "rooms/media/media_commands.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/media_file_guard.h"

namespace {

// Command ids of the popup's entries; they must match the ids of the menu resource the popup comes
// from.
enum : UINT {
  kAddToOverlay = 1829,
  kInsert = 1830,
  kDelete = 1832,
  kRename = 1833,
  kDetectScenes = 1834,
  kViewScenes = 1835,
  kProperties = 1836,
  kAddToVoice = 2617,
  kAddToMusic = 2619,
  kExtractAudio = 4998,
  kRotateRight = 5492,
  kRotateLeft = 5493,
  kOpenInEditor = 5563,
  kReplaceClip = 7032,
  kSearch = 11590,
  kOpenLocation = 16852,
  kStereoFormat = 17053,
  kInsertAs3D = 17301,
};

// The stereo modes that may be changed together; -1 for a mode of no group.
int StereoGroup(int mode) {
  if (mode >= 0 && mode <= 5) return 0;
  if (mode == 6 || mode == 7) return 1;
  if (mode == 8 || mode == 9) return 2;
  return -1;
}

void Remove(CGMenu& menu, std::initializer_list<UINT> ids) {
  for (UINT id : ids) menu.RemoveMenu(id, MF_BYCOMMAND);
}
void Enable(CGMenu& menu, std::initializer_list<UINT> ids, bool enabled) {
  for (UINT id : ids) menu.EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// A count of 0 returns the defaults. Otherwise the kind flags are ORed over all items, and the
// first item alone decides the video, scene and sound-track fields.
MediaMenuSelection SummarizeMediaSelection(const std::vector<const MEDIAENTITY*>& selected) {
  MediaMenuSelection s;
  s.count = static_cast<int>(selected.size());
  if (selected.empty()) return s;
  const MEDIAENTITY* first = selected.front();
  for (const MEDIAENTITY* e : selected) {
    s.video = s.video || e->m_nMediaKind == 1;
    s.photo = s.photo || e->m_nMediaKind == 2;
    s.audio = s.audio || e->m_nMediaKind == 3;
    s.stereoLayout = s.stereoLayout || (e->m_nStereoMode >= 2 && e->m_nStereoMode <= 5);
    // A first item with a stereo mode above 9 puts no group limit on the others, so only kind and
    // audio can clear sameKind.
    const bool groupMatches = first->m_nStereoMode > 9 || StereoGroup(e->m_nStereoMode) == StereoGroup(first->m_nStereoMode);
    // Any audio item clears sameKind, even when every item is audio.
    if (e->m_nMediaKind != first->m_nMediaKind || e->m_nMediaKind == 3 || !groupMatches) s.sameKind = false;
  }
  // The cast and the kind check must both pass, so an entity typed as video but with another kind
  // sets none of these fields.
  if (const auto* video = dynamic_cast<const VIDEOENTITY*>(first); video && first->m_nMediaKind == 1) {
    s.firstIsVideo = true;
    s.firstHasScenes = !video->m_arrScenes.empty() || video->m_bCustomScenesPending;
    const int sound = video->m_nAudioSubtype;
    // Subtypes 0, 1 and 255 count as no sound track, so extracting audio is offered only for other
    // values.
    s.audioTrack = sound != 0 && sound != 1 && sound != 255;
  }
  return s;
}

// The rules run in a fixed order, and later rules override earlier ones: delete and open-location
// are first grayed for everyone, then enabled only outside the scene view.
void ApplyMediaMenuRules(CGMenu& popup, const MediaMenuSelection& s, bool sceneView, bool fileDeletion) {
  const bool visual = s.video || s.photo;
  // Visual-only selections gray the overlay entry and drop the two audio-track entries, while
  // audio-only selections do the reverse; a selection with no kind flag skips all three branches.
  if (visual && !s.audio) {
    Enable(popup, {kAddToOverlay}, false);
    Remove(popup, {kAddToVoice, kAddToMusic});
  } else if (visual && s.audio) {
    Remove(popup, {kAddToOverlay, kAddToVoice, kAddToMusic});
    // A mixed selection fits no track: the separator left on top goes too.
    popup.RemoveMenu(0, MF_BYPOSITION);
  } else if (s.audio) {
    Enable(popup, {kAddToVoice, kAddToMusic}, true);
    Remove(popup, {kAddToOverlay});
  }
  const bool photosOnly = s.photo && !s.video && !s.audio;
  if (!photosOnly) Remove(popup, {kRotateRight, kRotateLeft});
  Remove(popup, {kReplaceClip});
  // A count of 0 matches neither this branch nor the next, so insert and insert-as-3D keep their
  // state from the resource.
  if (s.count > 1) {
    Enable(popup, {kSearch, kOpenInEditor, kInsert}, false);
    Remove(popup, {kOpenLocation, kInsertAs3D});
  }
  if (s.count == 1) {
    Enable(popup, {kInsert}, true);
    if (!s.video) {
      Remove(popup, {kInsertAs3D});
    } else {
      Enable(popup, {kInsertAs3D}, s.stereoLayout);
    }
  }
  if (sceneView) {
    Enable(popup, {kSearch}, false);
    // In the scene view the entry just after Properties is removed by its position, and the loop
    // stops after the first match so that only one entry goes.
    for (int pos = 0; pos < popup.GetMenuItemCount(); ++pos) {
      if (popup.GetMenuItemID(pos) == kProperties) {
        popup.RemoveMenu(static_cast<UINT>(pos + 1), MF_BYPOSITION);
        break;
      }
    }
  }
  if (!s.sameKind) Enable(popup, {kStereoFormat}, false);
  Enable(popup, {kOpenLocation, kDelete}, false);
  if (!sceneView && !s.firstIsMultiSegmentDvdVr) {
    Enable(popup, {kOpenLocation}, true);
    if (fileDeletion) Enable(popup, {kDelete}, true);
  }
  if (s.count == 1 && s.audioTrack) {
    Enable(popup, {kExtractAudio}, true);
  } else {
    Remove(popup, {kExtractAudio});
  }
  Enable(popup, {kRename}, s.count == 1);
  const bool fileOne = !sceneView && s.count == 1;
  Enable(popup, {kDetectScenes}, fileOne && s.firstIsVideo);
  Enable(popup, {kViewScenes}, fileOne && s.firstIsVideo && s.firstHasScenes);
  Enable(popup, {kProperties}, fileOne);
}

// Pointer identity decides which items are unselected. Only their decoded file names are passed
// on, and a single selected file that MayDeleteMediaFile refuses makes the whole answer false.
bool MediaDeleteRemovesFiles(bool shiftHeld, bool fileDeletionSetting, const std::vector<const MEDIAENTITY*>& selected,
                             const std::vector<const MEDIAENTITY*>& all) {
  if (!shiftHeld || !fileDeletionSetting || selected.empty()) return false;
  std::vector<CString> staying;
  for (const MEDIAENTITY* other : all)
    if (std::find(selected.begin(), selected.end(), other) == selected.end())
      staying.push_back(DecryptMediaName(other->m_strFileName));
  return std::all_of(selected.begin(), selected.end(), [&staying](const MEDIAENTITY* e) {
    return MayDeleteMediaFile(DecryptMediaName(e->m_strFileName), staying) != FALSE;
  });
}
