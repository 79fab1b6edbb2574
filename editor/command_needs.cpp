/*
 * Builds the refusals the user sees, each through UiText with an English fallback, and shows the
 * capture refusal through the main window.
 */
#include "editor/command_needs.h"

#include "editor/language_files.h"
#include "editor/main_window.h"

namespace qv {

QString NoEffectMessage() {
  return UiText("msg_no_effect", "No effect is selected. Import a drawing or open a project first.");
}

QString TooFewFramesMessage(std::int32_t needed, std::int32_t present) {
  // Zero frames get their own message, which points at ways to make frames instead of saying "it
  // has 0".
  if (present == 0) {
    return UiText("msg_no_frames",
                  "The selected effect has no frames yet: make some with the palette, the text or a video first.");
  }
  return UiText("msg_too_few_frames", "This needs at least %1 frames in the selected effect; it has %2.")
      .arg(needed)
      .arg(present);
}

bool RefusedWhileCapturing(TForm1& form) {
  // False shows nothing, so a caller simply returns when this gives true.
  if (!form.VideoCaptureRunning) return false;
  form.ShowMessage(UiText("msg_capture_running",
                          "A video capture is running into this project. Close the capture window first."));
  return true;
}

}  // namespace qv
