#include "editor/double_frames_dialog.h"

namespace qv {

TForm9::TForm9(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm9")); }

}  // namespace qv
