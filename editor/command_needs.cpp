#include "editor/command_needs.h"

namespace qv {

QString NoEffectMessage() {
  return QStringLiteral("No effect is selected. Import a drawing or open a project first.");
}

QString TooFewFramesMessage(std::int32_t needed, std::int32_t present) {
  if (present == 0) {
    return QStringLiteral(
        "The selected effect has no frames yet: make some with the palette, the text or a video first.");
  }
  return QStringLiteral("This needs at least %1 frames in the selected effect; it has %2.").arg(needed).arg(present);
}

}  // namespace qv
