// The colour board room's answers to the panel's own calls.

#include "rooms/colour_boards/colour_board_room_panel.h"
#include "rooms/colour_boards/colour_board_room.h"

BOOL ColorBoardRoomAdd(CVirtualRoom* room, COLORREF colour, __time64_t created, int importValue) {
  auto* boards = dynamic_cast<CColorBoardRoom*>(room);
  return boards ? boards->AddBoard(colour, created, nullptr, importValue) : FALSE;
}

void ColorBoardRoomResetDefaults(CVirtualRoom* room) {
  if (auto* boards = dynamic_cast<CColorBoardRoom*>(room)) boards->ResetDefaultBoards();
}
