#include "editor/copy_frames_dialog.h"

namespace qv {

TForm5::TForm5(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm5")); }

}  // namespace qv
