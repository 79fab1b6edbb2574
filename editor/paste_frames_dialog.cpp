#include "editor/paste_frames_dialog.h"

namespace qv {

TForm6::TForm6(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm6")); }

}  // namespace qv
