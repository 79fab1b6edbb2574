/*
 * Moves the room blocks of the state file between the host archive and the rooms. ReadLibraryState
 * chooses which room reads next, either in a fixed order or guided by tags. LoadLibraryState wraps
 * it with the start-up fallbacks for a missing or damaged file. WriteLibraryState writes the
 * blocks in the fixed order with no tags. Each room's Serialize reads and writes its own block's
 * contents.
 */
#include "library_panel/library_state_file.h"

#include <exception>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "library_frame/room_base.h"
#include "rooms/colour_boards/colour_board_room.h"

namespace {

constexpr wchar_t kColourBoardTag[] = L"ColorBoardRoom";
constexpr wchar_t kEffectTag[] = L"EffectRoom";
constexpr wchar_t kTransitionTag[] = L"TransitionRoom";

// Skips an effect block when the effect room is absent: a count, then that
// many strings. The count is checked before anything is read.
void SkipIdBlock(CArchive& archive) {
  DWORD count = 0;
  archive >> count;
  archive.CheckCount(count, 1);
  for (DWORD i = 0; i < count; ++i) {
    CString id;
    archive >> id;
  }
}

}  // namespace

void ReadLibraryState(CArchive& archive, bool tagged, const LibraryStateRooms& rooms) {
  if (!tagged) {
    for (CVirtualRoom* room : {rooms.colourBoards, rooms.effects, rooms.transitions})
      if (room) room->Serialize(archive);
    return;
  }
  // In the tagged form each block is optional but the order is fixed. A tag names the next block,
  // and after that block the next tag is read. A tag that matches none of the three ends reading,
  // so a file that starts with EffectRoom goes straight to the effect block.
  CString tag;
  archive >> tag;
  if (tag == kColourBoardTag) {
    if (rooms.colourBoards) rooms.colourBoards->Serialize(archive);
    archive >> tag;
  }
  if (tag == kEffectTag) {
    if (rooms.effects)
      rooms.effects->Serialize(archive);
    else
      SkipIdBlock(archive);
    archive >> tag;
  }
  // The transition block comes last, so no tag is read after it. Without a transition room the
  // block is left unread.
  if (tag == kTransitionTag && rooms.transitions) rooms.transitions->Serialize(archive);
}

bool LoadLibraryState(CArchive* archive, bool tagged, const LibraryStateRooms& rooms) {
  auto* boards = static_cast<CColorBoardRoom*>(rooms.colourBoards);
  if (!archive) {
    // No archive means no file. The boards get their defaults, and the id rooms keep whatever they
    // already hold.
    if (boards) boards->ResetDefaultBoards();
    return true;
  }
  try {
    ReadLibraryState(*archive, tagged, rooms);
    return true;
  } catch (const std::exception& error) {
    ddumpf(L"library.cfg: %s", error.what());
  }
  if (boards) boards->ResetDefaultBoards();
  // The id lists empty themselves the way they read a block without ids.
  for (CVirtualRoom* room : {rooms.effects, rooms.transitions}) {
    if (!room) continue;
    // Four zero bytes read as a DWORD count of 0, the same form SkipIdBlock reads.
    CArchive noIds(std::string_view("\0\0\0\0", 4));
    room->Serialize(noIds);
  }
  return false;
}

void WriteLibraryState(CArchive& archive, const LibraryStateRooms& rooms) {
  for (CVirtualRoom* room : {rooms.colourBoards, rooms.effects, rooms.transitions})
    if (room) room->Serialize(archive);
}
