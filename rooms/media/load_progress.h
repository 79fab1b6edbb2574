#pragma once
// The progress of loading one file during an import, placed inside the range
// of the whole import that the panel gives the file: the opening stage fills
// the first 60 % of the range, the reading stages the last 40 %.

enum class LoadProgressAction { kNone, kShowDialog, kResetDialog, kSetPosition, kStopLoad };

class LoadProgress {
 public:
  void SetRange(int start, int end) {
    start_ = start;
    end_ = end;
  }
  int Stage() const { return stage_; }
  void Reset() { stage_ = 0; }
  // Handles a load event of the engine; FALSE for an event it does not know.
  // *position receives the dialog position when the result is kSetPosition
  // (or kStopLoad, which the caller does first when the user cancelled).
  bool OnEvent(int event, int value, bool cancelled, int* position, LoadProgressAction* action);

 private:
  int start_ = 0;
  int end_ = 100;
  int stage_ = 0;
};
