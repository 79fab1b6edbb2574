// The panel's state file "library.cfg", read by the panel's own reader into
// the real colour board, effect and transition rooms. Reading from disk and
// from memory gives the rooms the same contents or the same archive error;
// what a clean read gave the rooms stores, reads and stores again to the same
// bytes, and the stored file is read to its end. A damaged file gives the
// rooms no saved ids at start-up.
//
// Input: one byte of flags (1: tagged layout, 2: effect room absent), then
// the file.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "fuzz/fuzz_target.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "library_panel/library_state_file.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"

namespace {

// The three rooms as the panel makes them, without their windows: only their
// blocks of the file are used.
struct Rooms {
  explicit Rooms(bool effectRoom) : effectRoom(effectRoom) {}

  LibraryStateRooms View() { return {&boards, effectRoom ? &effects : nullptr, &transitions}; }
  // What the rooms hold, as the panel would store it.
  std::string Stored() {
    CArchive ar;
    WriteLibraryState(ar, View());
    return ar.Bytes();
  }

  bool effectRoom;
  CColorBoardRoom boards{nullptr, nullptr, nullptr, 0};
  CEffectRoom effects{nullptr, nullptr, nullptr, 0};
  CTransitionRoom transitions{nullptr, nullptr, nullptr, 0};
};

// The rooms' contents after the read, and the archive's error if it failed.
std::pair<std::string, int> ReadInto(CArchive& ar, bool tagged, bool effectRoom) {
  Rooms rooms(effectRoom);
  int cause = CArchiveException::none;
  try {
    ReadLibraryState(ar, tagged, rooms.View());
  } catch (const CArchiveException& e) {
    cause = e.m_cause;
  }
  return {rooms.Stored(), cause};
}

}  // namespace

QV_FUZZ_TARGET(library_cfg) {
  if (input.empty()) return;
  const bool tagged = (input[0] & 1) != 0;
  const bool effectRoom = (input[0] & 2) == 0;
  // The rooms tag their blocks by the host's setting.
  static IBasicSetting setting;
  setting.record.bTaggedStateFile = tagged ? TRUE : FALSE;
  SetIBasicSetting(&setting);

  const std::string_view file = input.substr(1);
  const std::filesystem::path path = qv::fuzz::ScratchFile("library.cfg");
  qv::fuzz::WriteBytes(path, file);

  CArchive memory(file);
  const auto fromMemory = ReadInto(memory, tagged, effectRoom);
  std::optional<CArchive> disk = CArchive::OpenForLoading(path, 1 << 24);
  QV_FUZZ_CHECK(disk.has_value(), "the file does not open");
  const auto fromDisk = ReadInto(*disk, tagged, effectRoom);
  QV_FUZZ_CHECK(fromMemory == fromDisk, "disk and memory read other values");
  {
    // The panel's start-up read: a damaged file leaves no part of it behind.
    Rooms rooms(effectRoom);
    CArchive again(file);
    const bool read = LoadLibraryState(&again, tagged, rooms.View());
    QV_FUZZ_CHECK(read == (fromMemory.second == CArchiveException::none), "the start-up read judged otherwise");
    if (!read)
      QV_FUZZ_CHECK(rooms.effects.GetSavedIds().GetSize() == 0 && rooms.transitions.GetSavedIds().GetSize() == 0,
                    "a damaged file left saved ids");
  }
  if (fromMemory.second != CArchiveException::none) return;

  const std::string& first = fromMemory.first;
  CArchive again(first);
  const auto back = ReadInto(again, tagged, effectRoom);
  QV_FUZZ_CHECK(back.second == CArchiveException::none, "stored values do not read back");
  QV_FUZZ_CHECK(again.AtEnd(), "stored values leave bytes unread");
  QV_FUZZ_CHECK(back.first == first, "store, read, store changed the bytes");
}
