#include "editor/video_capture_dialog.h"

namespace qv {

Tffplayer_control::Tffplayer_control(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Tffplayer_control")); }

}  // namespace qv
