/*
 * Turns the engine's numbered load events for one file into a stage and an action for the progress
 * dialog, and places the position inside the range that SetRange gave.
 */
#include "rooms/media/load_progress.h"

bool LoadProgress::OnEvent(int event, int value, bool cancelled, int* position, LoadProgressAction* action) {
  *action = LoadProgressAction::kNone;
  switch (event) {
    case 0: return true;
    case 2:
      stage_ = 1;
      *action = LoadProgressAction::kShowDialog;
      return true;
    case 3:
      stage_ = 2;
      *action = LoadProgressAction::kResetDialog;
      return true;
    case 4:
    case 5:
    case 6:
    // Events 4 to 7 set stages 3 to 6, and events 16 and 17 set stages 7 and 8; only event 1 goes
    // on to place a position.
    case 7: stage_ = event - 1; return true;
    case 16:
    case 17: stage_ = event - 9; return true;
    case 1: break;
    default: return false;
  }
  // With start 0 and end 100, stage 1 and value 50 give 30, and stage 3 and value 50 give 20 + 60
  // = 80; span is 64-bit so the products stay in range.
  const long long span = end_ - start_;
  if (stage_ == 1) {
    *position = static_cast<int>(start_ + span * value * 6 / 1000);
    *action = LoadProgressAction::kSetPosition;
  } else if (stage_ == 3 || stage_ == 7) {
    *position = static_cast<int>(start_ + span * value * 4 / 1000 + span * 6 / 10);
    *action = stage_ == 7 && cancelled ? LoadProgressAction::kStopLoad : LoadProgressAction::kSetPosition;
  }
  return true;
}
