#include "editor/delete_frames_dialog.h"

namespace qv {

TForm8::TForm8(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm8")); }

}  // namespace qv
