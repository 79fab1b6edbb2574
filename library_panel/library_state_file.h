#pragma once
// The blocks of the panel's state file "library.cfg": the colour boards and
// the effect and transition rooms' saved id lists, one block per room, in the
// host's archive format. The panel owns the container (block order, tags);
// each room writes and reads its own block through Serialize.

class CArchive;
class CVirtualRoom;

// The rooms that keep a block in the file; null where the panel has none.
struct LibraryStateRooms {
  CVirtualRoom* colourBoards = nullptr;
  CVirtualRoom* effects = nullptr;
  CVirtualRoom* transitions = nullptr;
};

// Reads the blocks into the rooms, untagged in the rooms' order or each after
// its tag; a tagged effect block with no effect room is read and dropped.
// Throws the archive's error on a damaged file; the blocks read before the
// damage stay in their rooms.
void ReadLibraryState(CArchive& archive, bool tagged, const LibraryStateRooms& rooms);

// Reads the file the way the panel does at start-up: without a file the boards
// are the default ones; a damaged file gives every room its defaults (the
// default boards, no saved ids) rather than the part before the damage.
// False when the file was damaged.
bool LoadLibraryState(CArchive* archive, bool tagged, const LibraryStateRooms& rooms);

// Every room's block, in the order ReadLibraryState takes them.
void WriteLibraryState(CArchive& archive, const LibraryStateRooms& rooms);
