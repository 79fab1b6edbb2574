/*
 * Builds a TForm13 with only its parent and object name set.
 */
#include "editor/text_dialog.h"

namespace qv {

TForm13::TForm13(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm13")); }

}  // namespace qv
