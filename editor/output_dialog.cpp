#include "editor/output_dialog.h"

namespace qv {

TForm10::TForm10(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm10")); }

}  // namespace qv
